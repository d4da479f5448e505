/*
 * Passes a web address to xdg-open; a null or empty one is ignored.
 */
#include "platform/open_url.h"

#include "platform/spawn.h"

void OpenUrl(const char* url)
{
    if (url && *url) {
        SpawnDetached({"xdg-open", url});
    }
}

void SpawnHelp(HelpIDEnum) {}

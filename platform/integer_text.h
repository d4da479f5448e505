// Integer to decimal text in a caller's buffer. Any thread, real-time safe.
#pragma once

// Writes value with a leading '-' when negative, terminated; the lowest int needs 12 bytes.
void myitoa(int value, char* buffer);

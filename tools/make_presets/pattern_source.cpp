/*
 * Reads the text form of a set of patterns into a plug-in state, and packs a state into a program
 * file. Parser takes the text line by line and hands each line to the section it falls in: state
 * settings come first, then sections opened by a sound or pattern line. The sound and pattern
 * pointers tell which section is open, and at most one of them is set. The first error stops
 * parsing and leaves a message with source name and line number. MakeProgramFile does not depend
 * on the parser and takes a state from elsewhere just as well.
 */
#include "tools/make_presets/pattern_source.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "state/legacy_state.h"
#include "state/state_sanitize.h"
#include "presets/factory_sounds.h"
#include "state/program_file_format.h"

namespace {

// User sound numbers 1..4 are shown in that order; the state keeps sound n at index 4 - n.
int SoundIndex(int number)
{
    return kNumSounds - number;
}

// One object is reused for the whole text. Number counts from 1 and includes blank and comment
// lines, so that messages match what an editor shows; Words[0] is the key that picks the handler.
struct Line {
    int Number;
    std::vector<std::string> Words;
    std::string Rest;  // everything after the first word, trimmed
};

std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

class Parser {
public:
    Parser(const std::string& source, ExternalStateData_v2& state) : source(source), state(state) {}

    bool Parse(const std::string& text)
    {
        std::istringstream lines(text);
        std::string raw;
        Line line{0, {}, {}};
        while (std::getline(lines, raw)) {
            ++line.Number;
            // A # starts a comment wherever it stands, even within a name. With none, find gives
            // npos and substr takes the whole line.
            const std::string content = Trim(raw.substr(0, raw.find('#')));
            if (content.empty()) {
                continue;
            }
            std::istringstream words(content);
            line.Words.clear();
            for (std::string word; words >> word;) {
                line.Words.push_back(word);
            }
            // Rest keeps the spacing inside names and rows that Words loses. content is already
            // trimmed, so its first word starts at 0.
            line.Rest = Trim(content.substr(line.Words[0].size()));
            if (!Apply(line)) {
                return false;
            }
        }
        if (patternCount == 0) {
            return Fail(line, "a source needs at least one pattern");
        }
        // The check runs on a copy, so the caller's state keeps the values as written; a true
        // result counts as an error here.
        ExternalStateData_v2 checked = state;
        if (SanitizeState(checked)) {
            return Fail(line, "a value is outside its range");
        }
        return true;
    }

    const std::string& Error() const { return error; }

private:
    bool Fail(const Line& line, const std::string& what)
    {
        error = source + ":" + std::to_string(line.Number) + ": " + what;
        return false;
    }

    // Both limits are inclusive. On failure the message is already set and value may have been
    // overwritten, so callers return false without using it.
    bool Number(const Line& line, size_t word, double low, double high, double& value)
    {
        if (word >= line.Words.size()) {
            return Fail(line, "missing value");
        }
        char* end = nullptr;
        value = std::strtod(line.Words[word].c_str(), &end);
        // strtod stops at the first character it cannot use, so 12abc leaves end at the a and is
        // refused. It also reads inf and nan, which isfinite turns away; nan would slip past both
        // range comparisons.
        if (*end != 0 || !std::isfinite(value) || value < low || value > high) {
            return Fail(line, "'" + line.Words[word] + "' is not a number in " + Range(low, high));
        }
        return true;
    }

    static std::string Range(double low, double high)
    {
        std::ostringstream text;
        text << low << ".." << high;
        return text.str();
    }

    bool Switch(const Line& line, bool& value)
    {
        if (line.Words.size() == 2 && (line.Words[1] == "on" || line.Words[1] == "off")) {
            value = line.Words[1] == "on";
            return true;
        }
        return Fail(line, "expected on or off");
    }

    bool Text(const Line& line, char* field, size_t capacity)
    {
        // The capacity includes the closing zero, so a field of 32 holds 31 bytes. A longer name
        // is refused, not cut.
        if (line.Rest.empty() || line.Rest.size() >= capacity) {
            return Fail(line, "a name of 1 to " + std::to_string(capacity - 1) + " characters is needed");
        }
        CopyText(field, capacity, line.Rest.c_str());
        return true;
    }

    // Section openers are tested first, so they work from within any section. For other keys the
    // open section decides: tempo sets the state before the first sound or pattern, but after a
    // sound line it is an unknown sound setting.
    bool Apply(const Line& line)
    {
        const std::string& key = line.Words[0];
        if (key == "sound") {
            return StartSound(line);
        }
        if (key == "pattern") {
            return StartPattern(line);
        }
        if (pattern) {
            return PatternLine(line);
        }
        if (sound) {
            return SoundLine(line);
        }
        return StateLine(line);
    }

    bool StateLine(const Line& line)
    {
        const std::string& key = line.Words[0];
        double value = 0;
        if (key == "name") {
            return Text(line, state.Name, sizeof state.Name);
        }
        if (key == "tempo") {
            if (!Number(line, 1, 30, 250, value)) {
                return false;
            }
            state.Sequencer.BPM = static_cast<float>(value);
            return true;
        }
        if (key == "sync") {
            return Switch(line, state.Sequencer.HostSync);
        }
        return Fail(line, "unknown setting '" + key + "'");
    }

    bool StartSound(const Line& line)
    {
        double number = 0;
        if (!Number(line, 1, 1, kNumSounds, number) || line.Words.size() != 3) {
            // Parsing ends at the first failure, so an empty error means that Number passed and
            // the word count was wrong; a message from Number is kept.
            return error.empty() ? Fail(line, "expected: sound NUMBER FACTORYSOUND") : false;
        }
        for (int i = 0; i < GetNumPresetSounds(); ++i) {
            if (line.Words[2] == GetPresetSoundName(i)) {
                pattern = nullptr;
                // The assignment below replaces the whole sound, so the lines that follow adjust a
                // factory sound, and repeating a number discards earlier changes to it.
                sound = &state.Sounds[SoundIndex(static_cast<int>(number))];
                *sound = SoundData_v2(GetPresetSoundData(i));
                return true;
            }
        }
        return Fail(line, "no factory sound named '" + line.Words[2] + "'");
    }

    bool SoundLine(const Line& line)
    {
        // Settings that are plain integers: the key in the source, the member it fills and its
        // inclusive limits. Another such setting needs only a row here.
        static const struct {
            const char* Key;
            int32_t SoundData_v2::*Field;
            int Low, High;
        } fields[] = {
            {"Level", &SoundData_v2::Level, 0, 100},          {"Pan", &SoundData_v2::Pan, -100, 100},
            {"Pitch", &SoundData_v2::Pitch, 0, 119},          {"FineTune", &SoundData_v2::FineTune, -50, 50},
            {"Filter", &SoundData_v2::Filter, 0, 100},        {"Length", &SoundData_v2::Length, 0, 4000},
            {"OscLevel", &SoundData_v2::OscLevel, 0, 100},    {"FeedBack", &SoundData_v2::FeedBack, 0, 99},
            {"Compress", &SoundData_v2::Compress, 0, 99},     {"Comb", &SoundData_v2::Comb, 0, 99},
            {"PanEnvAmount", &SoundData_v2::PanEnvAmount, 0, 100},
            {"PitchEnvAmount", &SoundData_v2::PitchEnvAmount, 0, 48},
        };
        const std::string& key = line.Words[0];
        for (const auto& field : fields) {
            if (key == field.Key) {
                double value = 0;
                // 12.5 becomes 12 in the cast and no longer compares equal, so fractions are
                // refused. The limits are checked first, which keeps the cast from overflowing.
                if (!Number(line, 1, field.Low, field.High, value) || value != static_cast<int>(value)) {
                    return error.empty() ? Fail(line, "expected a whole number") : false;
                }
                sound->*field.Field = static_cast<int32_t>(value);
                return true;
            }
        }
        if (key == "Name") {
            return Text(line, sound->Name, sizeof sound->Name);
        }
        if (key == "OscType") {
            return OscTypes(line);
        }
        if (key == "InvertOsc2") {
            return Switch(line, sound->InvertOsc2);
        }
        if (key == "Envelope") {
            return Envelope(line);
        }
        return Fail(line, "unknown sound setting '" + key + "'");
    }

    bool OscTypes(const Line& line)
    {
        // A word's position here is stored as the oscillator type, so the order must stay that of
        // the OSC_ values.
        static const char* const names[] = {"sine", "square", "triangle", "noise"};
        if (line.Words.size() != 3) {
            return Fail(line, "expected two oscillator types");
        }
        for (int o = 0; o < 2; ++o) {
            int type = -1;
            for (int t = 0; t < 4; ++t) {
                type = line.Words[o + 1] == names[t] ? t : type;
            }
            if (type < 0) {
                return Fail(line, "oscillator types are sine, square, triangle or noise");
            }
            sound->OscType[o] = type;
        }
        return true;
    }

    bool Envelope(const Line& line)
    {
        static const char* const names[kNumEnvelopes] = {"level", "pan", "pitch", "filter", "oscmix"};
        int e = -1;
        for (int i = 0; i < kNumEnvelopes; ++i) {
            e = line.Words.size() > 1 && line.Words[1] == names[i] ? i : e;
        }
        if (e < 0) {
            return Fail(line, "envelopes are level, pan, pitch, filter or oscmix");
        }
        // e is set only when a second word exists, so this cannot go below zero. Envelope level 0
        // 1 0.5 0.3 1 0 has eight words, hence six values and three points.
        const size_t values = line.Words.size() - 2;
        if (values % 2 != 0 || values < 4 || values > 2 * kMaxEnvelopePoints) {
            return Fail(line, "an envelope needs 2 to 16 points, each an x and a y");
        }
        // Built aside and stored only when every point has passed, so a bad line leaves the
        // sound's envelope as it was.
        EnvelopeData envelope;
        envelope.NumPoints = static_cast<int32_t>(values / 2);
        for (int i = 0; i < envelope.NumPoints; ++i) {
            double x = 0;
            double y = 0;
            if (!Number(line, 2 + 2 * i, 0, 1, x) || !Number(line, 3 + 2 * i, 0, 1, y)) {
                return false;
            }
            envelope.X[i] = static_cast<float>(x);
            envelope.Y[i] = static_cast<float>(y);
            if ((i == 0 && x != 0) || (i > 0 && x < envelope.X[i - 1])) {
                return Fail(line, "points start at x 0 and run in ascending order");
            }
        }
        if (envelope.X[envelope.NumPoints - 1] != 1.0f) {
            return Fail(line, "the last point is at x 1");
        }
        sound->Envelopes[e] = envelope;
        return true;
    }

    bool StartPattern(const Line& line)
    {
        if (patternCount == kNumPatterns) {
            return Fail(line, "at most 32 patterns");
        }
        sound = nullptr;
        // Patterns fill the state's slots in source order, the first going to Patterns[0].
        pattern = &state.Patterns[patternCount++];
        rowsStarted = false;
        return Text(line, pattern->Name, sizeof pattern->Name);
    }

    bool PatternLine(const Line& line)
    {
        const std::string& key = line.Words[0];
        double value = 0;
        if (key == "beats" || key == "steps") {
            // A row is checked against pattern->Length() as it is read, so a later change of
            // length would leave earlier rows with the wrong number of steps.
            if (rowsStarted) {
                return Fail(line, "beats and steps come before the rows");
            }
            if (!Number(line, 1, 1, key == "beats" ? 16 : 8, value)) {
                return false;
            }
            (key == "beats" ? pattern->Beats : pattern->StepsPerBeat) = static_cast<int32_t>(value);
            return true;
        }
        if (key == "shuffle") {
            if (line.Words.size() != 3 || (line.Words[1] != "steps" && line.Words[1] != "beats")) {
                return Fail(line, "expected: shuffle steps|beats AMOUNT");
            }
            if (!Number(line, 2, 0, 1, value)) {
                return false;
            }
            pattern->ShuffleType = line.Words[1] == "steps" ? 1 : 0;
            pattern->ShuffleAmount = static_cast<float>(value);
            return true;
        }
        // The whole first word must be one digit, so a blank has to follow the sound number.
        if (key.size() == 1 && key[0] >= '1' && key[0] <= '4') {
            return Row(line, key[0] - '0');
        }
        return Fail(line, "unknown pattern setting '" + key + "'");
    }

    // A row: the sound number, then one character per step, x for a hit and . for a rest;
    // blanks and | only group the steps for the eye.
    bool Row(const Line& line, int number)
    {
        rowsStarted = true;
        std::vector<bool> steps;
        for (char c : line.Rest) {
            if (c == 'x' || c == 'X' || c == '.') {
                steps.push_back(c != '.');
            } else if (c != ' ' && c != '|' && c != '\t') {
                return Fail(line, std::string("unexpected '") + c + "' in a row");
            }
        }
        // Compared before any step is stored, so a row of the wrong length changes nothing. For a
        // length of 16, x... | x... | x... | x... fits.
        if (static_cast<int>(steps.size()) != pattern->Length()) {
            return Fail(line, "the row has " + std::to_string(steps.size()) + " steps, the pattern " +
                                  std::to_string(pattern->Length()));
        }
        bool* row = pattern->Steps[SoundIndex(number)];
        for (size_t i = 0; i < steps.size(); ++i) {
            row[i] = steps[i];
        }
        return true;
    }

    // Held by reference, so the source name and the state must outlive the parser.
    const std::string& source;
    ExternalStateData_v2& state;
    SoundData_v2* sound = nullptr;
    PatternData_v2* pattern = nullptr;
    int patternCount = 0;
    bool rowsStarted = false;
    std::string error;
};

// Overwrites four bytes that must already exist; 50 comes out as 0, 0, 0, 50. The shifts work on
// an unsigned copy, so negative values keep their bit pattern.
void PutBigEndian(std::vector<uint8_t>& file, size_t offset, int32_t value)
{
    const uint32_t bits = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) {
        file[offset + i] = static_cast<uint8_t>(bits >> (24 - 8 * i));
    }
}

}  // namespace

// On failure state may be partly filled and is not to be used; error is written only then.
bool ParsePatternSource(const std::string& text, const std::string& source, ExternalStateData_v2& state,
                        std::string& error)
{
    Parser parser(source, state);
    if (!parser.Parse(text)) {
        error = parser.Error();
        return false;
    }
    return true;
}

std::vector<uint8_t> MakeProgramFile(const ExternalStateData_v2& state)
{
    std::vector<uint8_t> file(fxp::kHeaderSize + kStateSize, 0);
    PutBigEndian(file, 0, fxp::kChunkMagic);
    // Counts the bytes after this field, so the eight up to its end are left out.
    PutBigEndian(file, 4, static_cast<int32_t>(file.size() - 8));
    PutBigEndian(file, 8, fxp::kOpaqueProgramMagic);
    PutBigEndian(file, 12, 1);
    PutBigEndian(file, 16, FourCharCode("Tlvn"));
    PutBigEndian(file, 20, 1);
    PutBigEndian(file, 24, 50);
    std::memcpy(file.data() + fxp::kProgramNameOffset, state.Name, sizeof state.Name);
    PutBigEndian(file, fxp::kChunkSizeOffset, static_cast<int32_t>(kStateSize));
    // The state goes in as raw memory, in the machine's own byte order, unlike the big-endian
    // header. Its layout is thus the file's layout, and changing a member changes the format.
    std::memcpy(file.data() + fxp::kHeaderSize, &state, kStateSize);
    return file;
}

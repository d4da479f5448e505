/*
 * Gives the state records their default or random content and carries out the editor's changes to
 * envelope points. Building a whole state first runs the constructors of its patterns and sounds,
 * and its own constructor then sets the plain fields that are left. The randomizers share the one
 * rand() sequence, which patterns and the whole state also reseed, so the order of the draws
 * decides the outcome. Default-built sounds also share CreationIndex, from which they take the
 * digit in their names.
 */
#include "state/state.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

int CreationIndex = 0;

namespace {

// R(n) of the randomizer: a fresh rand() value modulo n.
int R(int n)
{
    // n must be above zero. The result runs from 0 to n - 1, so R(3) + 3 gives 3, 4 or 5.
    return std::rand() % n;
}

void ZeroFill(void* record, size_t size)
{
    // Padding between the fields is cleared too, so no leftover memory gets into an image taken
    // from the record.
    std::memset(record, 0, size);
}

}  // namespace

// The capacity must be at least 1, as the terminator is always written, and source must not be
// null. Bytes after the terminator keep what they held.
void CopyText(char* destination, size_t capacity, const char* source)
{
    size_t length = 0;
    while (length + 1 < capacity && source[length] != 0) {
        ++length;
    }
    std::memcpy(destination, source, length);
    destination[length] = 0;
}

EnvelopeData::EnvelopeData()
{
    ZeroFill(this, sizeof *this);
    Set({0.0f, 0.0f, 1.0f, 0.0f});
}

void EnvelopeData::Set(std::initializer_list<float> points)
{
    const int count = static_cast<int>(points.size() / 2);
    const float* value = points.begin();
    for (int i = 0; i < count; ++i) {
        MovePoint(i, value[0], value[1]);
        value += 2;
    }
    SetReleased(NumPoints, count);
}

void EnvelopeData::Randomize()
{
    const int count = R(3) + 3;
    for (int i = 0; i < count; ++i) {
        // With four points X is 0, 1/3, 2/3 and 1, so the ends fall exactly on the edges of the
        // note.
        MovePoint(i, static_cast<float>(i) / static_cast<float>(count - 1), static_cast<float>(R(1000)) / 1000.0f);
    }
    SetReleased(NumPoints, count);
}

bool EnvelopeData::AddPoint()
{
    const int count = Relaxed(NumPoints);
    if (count < 1 || count >= kMaxEnvelopePoints) {
        return false;
    }
    MovePoint(count, Relaxed(X[count - 1]), Relaxed(Y[count - 1]));
    SetReleased(NumPoints, count + 1);
    return true;
}

bool EnvelopeData::DeletePoint(int i)
{
    const int count = Relaxed(NumPoints);
    if (i < 0 || i >= count || count > kMaxEnvelopePoints) {
        return false;
    }
    // Deleting point 1 of 4 copies 2 to 1 and 3 to 2, then publishes a count of 3; slot 3 keeps
    // its old values beyond the count.
    for (int k = i; k + 1 < count; ++k) {
        MovePoint(k, Relaxed(X[k + 1]), Relaxed(Y[k + 1]));
    }
    SetReleased(NumPoints, count - 1);
    return true;
}

void EnvelopeData::MovePoint(int i, float x, float y)
{
    if (i >= 0 && i < kMaxEnvelopePoints) {
        SetRelaxed(X[i], x);
        SetRelaxed(Y[i], y);
    }
}

SequencerData::SequencerData()
{
    ZeroFill(this, sizeof *this);
    HostSync = true;
    BPM = 120.0f;
}

PatternData_v2::PatternData_v2()
{
    ZeroFill(this, sizeof *this);
    CopyText(Name, sizeof Name, "empty pattern");
    StepsPerBeat = 4;
    Beats = 4;
    ShuffleType = 1;
    ShuffleAmount = 0.0f;
}

void PatternData_v2::Clear()
{
    std::memset(Steps, 0, sizeof Steps);
    CopyText(Name, sizeof Name, "empty pattern");
}

void PatternData_v2::Randomize()
{
    const int seed = std::rand();
    // Reseeding makes the rest of the pattern follow from this one number, whose remainder modulo
    // 100000 goes into the name.
    std::srand(static_cast<unsigned>(seed));
    std::snprintf(Name, sizeof Name, "rand#%i", seed % 100000);
    ShuffleType = R(2) == 0 ? 1 : 0;
    const int a = R(10);
    const int b = R(10);
    // The product of two draws favours light shuffles and reaches at most 9 * 9 * 0.01 = 0.81.
    ShuffleAmount = static_cast<float>(a * b) * 0.01f;
    for (auto& row : Steps) {
        for (bool& step : row) {
            step = R(4) == 0;
        }
    }
}

SoundData_v2::SoundData_v2()
{
    // The envelopes are already built when this body runs, and the fill wipes their default
    // points, so all five are set again below.
    ZeroFill(this, sizeof *this);
    CopyText(Name, sizeof Name, "Sound ");
    // Index 5 is the blank after "Sound". Four sounds in a row get 4, 3, 2 and 1 and leave
    // CreationIndex where it began.
    Name[5] = static_cast<char>('4' - CreationIndex);
    CreationIndex = (CreationIndex + 1) % 4;
    Level = 50;
    Pan = 0;
    Pitch = 59;
    FineTune = 0;
    Filter = 20;
    Length = 100;
    OscLevel = 0;
    FeedBack = 30;
    Compress = 30;
    Comb = 20;
    Solo = false;
    Mute = false;
    OscType[0] = OSC_NOISE;
    OscType[1] = OSC_SQUARE;
    InvertOsc2 = false;
    CopyText(WavFile[0], kWavPathSize, "c:\\somefileorother.wav");
    CopyText(WavFile[1], kWavPathSize, "ping.wav");
    Envelopes[ENV_LEVEL].Set({0.0f, 0.0f, 0.02f, 1.0f, 0.5f, 1.0f, 1.0f, 0.0f});
    Envelopes[ENV_PAN].Set({0.0f, 0.5f, 1.0f, 0.5f});
    Envelopes[ENV_PITCH].Set({0.0f, 0.5f, 1.0f, 0.5f});
    Envelopes[ENV_FILTER].Set({0.0f, 1.0f, 1.0f, 1.0f});
    Envelopes[ENV_OSC_MIX].Set({0.0f, 0.5f, 1.0f, 0.5f});
    PanEnvAmount = 100;
    PitchEnvAmount = 12;
}

void SoundData_v2::SetSoundName(const char* name)
{
    CopyText(Name, sizeof Name, name);
}

void SoundData_v2::Randomize()
{
    const int seed = std::rand();
    std::snprintf(Name, sizeof Name, "rand#%i", seed % 100000);
    Level = R(50) + 50;
    Pan = R(200) - 100;
    Pitch = R(119);
    Filter = R(75) + 25;
    {
        const int a = R(11);
        const int b = R(11);
        const int c = R(11);
        // Short notes are favoured: draws of 5, 5 and 5 give 487 + 100 = 587, and 10, 10 and 10
        // give the limit of 4000.
        Length = (a * b * c * 3900) / 1000 + 100;
    }
    {
        const int a = R(3);
        const int b = R(3);
        const int c = R(3);
        OscLevel = a * b * c;
    }
    {
        const int a = R(10);
        const int b = R(10);
        Compress = a * b;
    }
    FeedBack = R(100);
    Comb = R(100);
    // R(4) stops short of OSC_WAV, so a random sound needs no wave file.
    OscType[0] = R(4);
    do {
        OscType[1] = R(4);
    } while (OscType[1] == OscType[0]);
    InvertOsc2 = R(2) == 0;
    PanEnvAmount = R(100);
    PitchEnvAmount = R(48);
    for (EnvelopeData& envelope : Envelopes) {
        envelope.Randomize();
    }
    EnvelopeData& level = Envelopes[ENV_LEVEL];
    // The peak falls on any point but the first. The zeros at both ends are written after it, so
    // they win if the last point was drawn.
    const int peak = R(level.NumPoints - 1) + 1;
    level.Y[peak] = 1.0f;
    level.Y[level.NumPoints - 1] = 0.0f;
    level.Y[0] = 0.0f;
    EnvelopeData& filter = Envelopes[ENV_FILTER];
    filter.Y[R(filter.NumPoints - 1) + 1] = 1.0f;
}

ExternalStateData_v2::ExternalStateData_v2()
{
    // Only the state's own arrays are cleared; a fill of the whole record would wipe the patterns
    // and sounds just built.
    ZeroFill(Name, sizeof Name);
    CopyText(Name, sizeof Name, "init");
    CurrentPattern = 0;
    WindowSize = 0;
    SelectedSound = 0;
    DryWet = 0.5f;
    InLevel = 1.6666f;
    OutLevel = 1.6666f;
    ZeroFill(Reserved, sizeof Reserved);
}

void ExternalStateData_v2::Randomize()
{
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    const int seed = std::rand();
    std::srand(static_cast<unsigned>(seed));
    DryWet = 1.0f;
    OutLevel = 1.6666f;
    InLevel = 1.6666f;
    std::snprintf(Name, sizeof Name, "rand#%i", seed % 100000);
    for (PatternData_v2& pattern : Patterns) {
        pattern.Randomize();
    }
    CurrentPattern = R(32);
    // The last pattern has reseeded rand(), so the sounds continue the sequence it started.
    for (SoundData_v2& sound : Sounds) {
        sound.Randomize();
    }
}

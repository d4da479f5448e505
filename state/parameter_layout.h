// The numbering of the 50 automation parameters: 0..5 global, then each sound row's eleven fields.
// Row k is the sound the user sees as k + 1, which is the state's sound record 3 - k. Every folder
// that names a parameter by number takes it from here.
#pragma once

constexpr int kNumGlobalParams = 6;
constexpr int kNumSoundParams = 11;
constexpr int kNumSoundRows = 4;
constexpr int kNumParams = kNumGlobalParams + kNumSoundRows * kNumSoundParams;

enum GlobalParam { IN_LEVEL, DRY_WET, OUT_LEVEL, SHUFFLE_TYPE, SHUFFLE_AMOUNT, PATTERN };
enum SoundField { LEVEL, PAN, PAN_ENV, PITCH, PITCH_ENV, FILTER, LENGTH, OSCILLATOR, FEEDBACK, COMB, COMPRESS };

constexpr int SoundParam(int row, int field)
{
    return kNumGlobalParams + kNumSoundParams * row + field;
}
constexpr int SoundRowOf(int paramNum)
{
    return (paramNum - kNumGlobalParams) / kNumSoundParams;
}
constexpr int SoundFieldOf(int paramNum)
{
    return (paramNum - kNumGlobalParams) % kNumSoundParams;
}
constexpr int SoundRecordOf(int paramNum)
{
    return kNumSoundRows - 1 - SoundRowOf(paramNum);
}
// The parameter of field f of the state's sound record s (the order the palette and the strips use).
constexpr int SoundRecordParam(int record, int field)
{
    return SoundParam(kNumSoundRows - 1 - record, field);
}
constexpr bool IsParameter(int index)
{
    return index >= 0 && index < kNumParams;
}

static_assert(kNumParams == 50);
static_assert(SoundRecordParam(0, LEVEL) == 39 && SoundRecordParam(3, LEVEL) == 6);

/*
 * Turns the host's time positions into a transport record counted in quarter notes and
 * extrapolates it between them. Read merges the fields a position carries into the record, and
 * Advance then moves it by the frames rendered. Because Advance keeps the record where the clock
 * should be, Read can tell a real locate from a position that merely confirms it. The change flag
 * stays set until the caller reports the block done.
 */
#include "lv2/lv2_transport.h"

#include <lv2/atom/util.h>
#include <lv2/time/time.h>

#include <cmath>

namespace {

// A position that the clock reached by itself is no locate.
constexpr double kSamePosition = 1e-6;

}  // namespace

Lv2Transport::Lv2Transport(const LV2_URID_Map* map) : mapped(map != nullptr)
{
    // The ids stay 0, and IsPosition then refuses every atom before comparing any of them.
    if (!map) {
        return;
    }
    const auto id = [map](const char* uri) { return map->map(map->handle, uri); };
    uris = Uris{id(LV2_ATOM__Blank),          id(LV2_ATOM__Object),      id(LV2_ATOM__Int),
                id(LV2_ATOM__Long),           id(LV2_ATOM__Float),       id(LV2_ATOM__Double),
                id(LV2_TIME__Position),       id(LV2_TIME__speed),       id(LV2_TIME__bar),
                id(LV2_TIME__barBeat),        id(LV2_TIME__beat),        id(LV2_TIME__beatUnit),
                id(LV2_TIME__beatsPerBar),    id(LV2_TIME__beatsPerMinute)};
}

bool Lv2Transport::IsPosition(const LV2_Atom& body) const
{
    // The size is tested before the object type is read, since a shorter body would not contain
    // that field.
    if (!mapped || (body.type != uris.atomObject && body.type != uris.atomBlank) ||
        body.size < sizeof(LV2_Atom_Object_Body)) {
        return false;
    }
    return reinterpret_cast<const LV2_Atom_Object&>(body).body.otype == uris.position;
}

// Accepts the four numeric atom types, each only if the body is large enough. On false, value may
// be untouched or hold a non-finite number, so callers use it only after true.
bool Lv2Transport::Number(const LV2_Atom* atom, double& value) const
{
    if (!atom) {
        return false;
    }
    if (atom->type == uris.atomInt && atom->size >= sizeof(int32_t)) {
        value = reinterpret_cast<const LV2_Atom_Int*>(atom)->body;
    } else if (atom->type == uris.atomLong && atom->size >= sizeof(int64_t)) {
        value = static_cast<double>(reinterpret_cast<const LV2_Atom_Long*>(atom)->body);
    } else if (atom->type == uris.atomFloat && atom->size >= sizeof(float)) {
        value = reinterpret_cast<const LV2_Atom_Float*>(atom)->body;
    } else if (atom->type == uris.atomDouble && atom->size >= sizeof(double)) {
        value = reinterpret_cast<const LV2_Atom_Double*>(atom)->body;
    } else {
        return false;
    }
    return std::isfinite(value);
}

void Lv2Transport::Read(const LV2_Atom_Object& position)
{
    const LV2_Atom* speedAtom = nullptr;
    const LV2_Atom* barAtom = nullptr;
    const LV2_Atom* barBeatAtom = nullptr;
    const LV2_Atom* beatAtom = nullptr;
    const LV2_Atom* beatUnitAtom = nullptr;
    const LV2_Atom* beatsPerBarAtom = nullptr;
    const LV2_Atom* tempoAtom = nullptr;
    // Fields the object lacks leave their pointers null, which Number rejects. The closing 0 ends
    // the list of key and pointer pairs.
    lv2_atom_object_get(&position, uris.speed, &speedAtom, uris.bar, &barAtom, uris.barBeat, &barBeatAtom, uris.beat,
                        &beatAtom, uris.beatUnit, &beatUnitAtom, uris.beatsPerBar, &beatsPerBarAtom,
                        uris.beatsPerMinute, &tempoAtom, 0);
    // Where the clock stands by its own advance, kept for the locate test at the end.
    const double expected = time.position;
    const double oldSpeed = speed;
    double value = 0.0;
    if (Number(speedAtom, value)) {
        speed = value;
    }
    // The meter is read before tempo and positions because their conversion depends on it. The
    // lower bound of 1 also keeps the divisions by beatUnit away from zero after truncation.
    if (Number(beatUnitAtom, value) && value >= 1.0 && value <= 256.0) {
        time.beatUnit = static_cast<int32_t>(value);
        time.valid |= Transport::kTimeSignature;
    }
    if (Number(beatsPerBarAtom, value) && value >= 1.0 && value <= 256.0) {
        time.beatsPerBar = static_cast<int32_t>(value);
        time.valid |= Transport::kTimeSignature;
    }
    // The engine counts quarter notes; the host counts beats of its beat unit.
    const double quarters = 4.0 / time.beatUnit;
    if (Number(tempoAtom, value)) {
        time.tempo = value * quarters;
        time.valid |= Transport::kTempo;
    }
    double bar = 0.0;
    double barBeat = 0.0;
    const bool hasBar = Number(barAtom, bar);
    const bool hasBarBeat = Number(barBeatAtom, barBeat);
    // The song position in beats is a double; the beat within the bar only a float.
    if (Number(beatAtom, value)) {
        time.position = value * quarters;
        time.valid |= Transport::kPosition;
    } else if (hasBar && hasBarBeat) {
        // In 6/8, bar 2 with bar beat 3 gives (2 * 6 + 3) * 0.5 = 7.5 quarters, and the bar starts
        // at 6.
        time.position = (bar * time.beatsPerBar + barBeat) * quarters;
        time.valid |= Transport::kPosition;
    }
    if (hasBar) {
        time.barStart = bar * time.beatsPerBar * quarters;
        time.valid |= Transport::kBarStart;
    } else if (hasBarBeat) {
        // Without a bar number the bar's start is counted back from the position, which therefore
        // has to be updated first.
        time.barStart = time.position - barBeat * quarters;
        time.valid |= Transport::kBarStart;
    }
    time.playing = speed != 0.0;
    // An earlier unreported change is kept, so two positions before one segment cannot cancel it.
    // The first position ever read always counts as a change.
    time.changed = time.changed || !known || speed != oldSpeed || std::fabs(time.position - expected) > kSamePosition;
    known = true;
}

void Lv2Transport::Advance(uint32_t frames, double sampleRate)
{
    if (!known || speed == 0.0 || !(time.valid & Transport::kTempo) || !(sampleRate > 0.0)) {
        return;
    }
    // At speed 1, tempo 120 and 44100 Hz, 22050 frames add 22050 * 120 / (60 * 44100) = 1 quarter.
    time.position += static_cast<double>(frames) * speed * time.tempo / (60.0 * sampleRate);
    if (time.valid & Transport::kBarStart) {
        const double barLength = time.beatsPerBar * 4.0 / time.beatUnit;
        // Moves by whole bars, however many were crossed: with 4-quarter bars from 0, position 9
        // gives 8. The floor also handles reverse play, where position -1 gives -4.
        time.barStart += barLength * std::floor((time.position - time.barStart) / barLength);
    }
}

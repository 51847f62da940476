// The checks a request passes before it is designed: the limits of the
// input fields and the rules that relate the frequencies to the filter kind.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "korvena/design.h"
#include "korvena/number_format.h"

namespace korvena {

// Bounds of every frequency field, in Hz.
inline constexpr std::int32_t kMinFrequencyHz = 1;
inline constexpr std::int32_t kMaxFrequencyHz = 100000000;

// Bounds of the attenuation field, in dB: those of the adjustable Kaiser
// window. Above the table's last bound (90 dB) the table's design is the
// rectangular window, which falls short; the shortest-design search attains it.
inline constexpr std::int32_t kMinAttenuationDb = 1;
inline constexpr std::int32_t kMaxAttenuationDb = kMaxKaiserAttenuationDb;

inline constexpr std::string_view kMsgOutOfRange =
    "Vrijednosti frekvencija moraju biti između 1 i 100000000 Hz !";
inline constexpr std::string_view kMsgF1AboveLimit =
    "Frekvenicja f1 mora biti manja od (fs/2)-df !";
inline constexpr std::string_view kMsgF1BelowDf = "Frekvenicja f1 mora biti veca od df !";
inline constexpr std::string_view kMsgF1AboveF2 = "Frekvenicja f1 mora biti manja od f2 !";
inline constexpr std::string_view kMsgF2AboveLimit = "Frekvenicja f2 mora biti manja od Fs/2-df!";
inline constexpr std::string_view kMsgAttenuationOutOfRange =
    "Slabljenje mora biti cijeli broj između 1 i 200 dB !";
static_assert(SaysNumber(kMsgOutOfRange, kMinFrequencyHz, " i ") &&
              SaysNumber(kMsgOutOfRange, kMaxFrequencyHz, " Hz"));
static_assert(SaysNumber(kMsgAttenuationOutOfRange, kMinAttenuationDb, " i ") &&
              SaysNumber(kMsgAttenuationOutOfRange, kMaxAttenuationDb, " dB"));

// True when an attenuation lies within the field's bounds, in dB.
constexpr bool AttenuationInRange(std::int32_t db) {
  return db >= kMinAttenuationDb && db <= kMaxAttenuationDb;
}

// Messages of the checks on a request's frequencies (F1, F2, Df, Fs in Hz),
// in the order they are to be shown. Empty when the request is accepted.
// Every kind keeps its pass and stop bands below Fs/2: F1 of a low-pass or a
// high-pass, and F2 of the band kinds, at most Fs/2 - Df.
std::vector<std::string_view> ValidateInputs(FilterKind kind, std::int32_t f1Hz, std::int32_t f2Hz,
                                             std::int32_t dfHz, std::int32_t fsHz);

}  // namespace korvena

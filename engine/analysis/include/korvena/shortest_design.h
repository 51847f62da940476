// The shortest design of a request that attains the attenuation it asks for.
//
// The window table's attenuations are typical, not guaranteed: a design can
// fall a few dB short of its request. With the request's bands fixed, a
// longer filter narrows its own transition and the stop band sees lower side
// lobes, so every window attains more as N grows; a window higher in the table
// gets there with fewer coefficients once the request nears its bound.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "korvena/analysis.h"
#include "korvena/design.h"
#include "korvena/fixed_point.h"
#include "korvena/number_format.h"
#include "korvena/progress.h"

namespace korvena {

// The search looks at no design longer than this.
inline constexpr std::int32_t kMaxSearchedCount = 1000000;
static_assert(kMaxSearchedCount <= kMaxAnalysedCount);

enum class MeetOutcome : std::uint8_t {
  Met,            // design and analysis hold the shortest passing design
  NothingToMeet,  // the request has no stop band: any design attains it
  CannotMeet,     // no design of the request can: it passes nothing (see reason)
  TooLong,        // none of kMaxSearchedCount coefficients or fewer attains it
  Stopped,        // the search was asked to stop before it ended
};

// Which designs the search may choose.
struct MeetChoice {
  // One window alone; empty for the adjustable Kaiser window and the table's
  // windows from the one it chooses for the attenuation up.
  std::optional<WindowKind> window = std::nullopt;
  // With the adjustable Kaiser window alone, its shape fixed; empty to tune
  // the shape for each N.
  std::optional<double> beta = std::nullopt;
  // The integers each design is stored as, when it must attain the request
  // in them, their shift chosen for that design's own largest tap
  // (ChooseWord). Empty to measure the doubles.
  std::optional<IntegerWord> integers = std::nullopt;
};

// One window as the search tried it, in the order it did.
struct MeetTrial {
  WindowKind window = WindowKind::AdjustableKaiser;
  // The most coefficients it was searched up to: to win, a window after the
  // best so far had to be shorter than it, one before it as short.
  std::int32_t limit = 0;
  // The fewest that attain the request, within limit; empty where none do.
  std::optional<std::int32_t> count;
  double beta = 0;  // the adjustable Kaiser window's shape at count
};

struct MeetResult {
  MeetOutcome outcome = MeetOutcome::TooLong;
  DesignPlan plan;  // when Met
  // Of plan, when Met; with MeetChoice::integers, of its integers divided by
  // the word's scale.
  std::optional<ResponseAnalysis> analysis;
  std::optional<WordFormat> word;        // the integers' word, with MeetChoice::integers
  Unmeasured reason = Unmeasured::None;  // when CannotMeet or NothingToMeet
  // What the search measured: designs analysed on the full grid (an FFT
  // each), and designs ruled out at their stop-band edges alone (O(N) each).
  std::int32_t analysed = 0;
  std::int32_t ruledOutAtEdges = 0;
  // The windows the search tried, when Met: the last one that found a
  // count is plan's.
  std::vector<MeetTrial> trail;
};

// The design of request with the smallest odd N whose attained stop-band
// attenuation (AnalyseDesign, the request's own bands) is at least the
// request's attenuation A. The candidates (see MeetChoice) are the
// adjustable Kaiser window, whose shape is tuned for each N near Kaiser's
// formula, and the window chosen for A and every window above it in the
// table, each with the fewest coefficients that attain A: N attains it and
// N - 2 with the same window does not (the Kaiser window with no shape
// tried). The shortest of them wins, and on equal N the window earlier in
// the table, the adjustable Kaiser window last. A window is taken only where
// every candidate before it fails at its N.
//
// Where the attained figure ripples from one odd N to the next by more than
// the search looks below a crossing, a shorter passing design can go unseen
// (see the search's notes), and so can one below a maxCount at which the
// window fails. With MeetChoice::integers, a window is not lengthened past
// a design whose integers fail where its doubles clear the request by 6 dB.
//
// The fraction of progress keeps moving as the search goes, without knowing
// how far it has to go, and reaches 1 when it ends; a stop request is seen
// as AnalyseDesign sees it, and the result is then Stopped, with no plan or
// analysis.
MeetResult ShortestPassingDesign(const DesignRequest& request,
                                 std::int32_t maxCount = kMaxSearchedCount,
                                 ProgressPart progress = {}, const MeetChoice& choice = {});

// Why ShortestPassingDesign found nothing, for the user; empty when it did.
std::string_view MeetRefusal(const MeetResult& result);

inline constexpr std::string_view kMsgNothingToMeet =
    "Zahtjev nema nepropusnog opsega: nema slabljenja koje bi trebalo postići !";
inline constexpr std::string_view kMsgNoPassBandToMeet =
    "Zahtjev nema propusnog opsega: nijedan filtar ga ne može ispuniti !";
inline constexpr std::string_view kMsgZeroTapsToMeet =
    "Svi koeficijenti su nula: nijedan filtar ovog zahtjeva ne propušta signal !";
inline constexpr std::string_view kMsgMeetTooLong =
    "Nijedan prozor ne postiže traženo slabljenje s najviše 1000000 koeficijenata !";
static_assert(SaysNumber(kMsgMeetTooLong, kMaxSearchedCount, " koeficijenata"));
inline constexpr std::string_view kMsgMeetStopped = "Traženje je prekinuto !";

// A word length that attains a request, from FewestBitsToMeet.
struct BitsToMeet {
  std::int32_t bits = 0;
  // False: the search with bits meets the request and with bits - 1 does
  // not. True: the designs were too long to search each word length; the
  // integers of bits of a passing design attain the request, and fewer bits
  // may too.
  bool estimate = false;
  // A design whose integers of bits attain the request: the search's, or
  // for an estimate the one it is made of.
  DesignPlan plan;
  // Designs analysed on the full grid to find bits (an FFT each).
  std::int32_t analysed = 0;
};

// The fewest bits above choice.integers->bits with which the search finds a
// design whose integers attain the request, or empty when kMaxWordBits do
// not (or the search is stopped). More bits attain more: the word lengths
// are bisected, a search each, within a bound on their work that searches
// for designs of a thousand or two taps end within. Past it, each candidate
// window is followed up from its formula's N to the first length that
// passes in doubles and one that clears the request by 6 dB, and the fewest
// bits whose integers of them attain the request are an estimate: seconds
// where the searches take minutes.
std::optional<BitsToMeet> FewestBitsToMeet(const DesignRequest& request, std::int32_t maxCount,
                                           ProgressPart progress, const MeetChoice& choice);

// Why no design attains the request in integers of `bits` bits: "S 16 bita
// traženo slabljenje nije dostižno; potrebno je najmanje 19 bita.", with the
// fewest bits that can (FewestBitsToMeet), or that none up to kMaxWordBits
// can; for an estimate, "...; dostižno je sa 29 bita, a možda i s manje.".
std::string IntegersRefusal(std::int32_t bits, std::optional<BitsToMeet> needed);

}  // namespace korvena

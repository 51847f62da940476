/*
 * Writes designs out as text, reads them back, and checks that the reader either returns exactly
 * what was written or refuses with one exact message. DesignFileText runs the writing side (word,
 * summary, export) and gives the valid text; the refusal cases are made by changing small pieces
 * of it with Replaced, so the shape of the written text matters to both directions. The reading
 * tests then cover progress and stopping on a long file, plain lists of coefficients, and taps
 * measured and exported without the plan they came from. Doubles are compared exactly, since a tap
 * a few units off in its last place can already decide between acceptance and refusal.
 */
#include "korvena/design_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "korvena/analysis.h"
#include "korvena/engine.h"
#include "korvena/export.h"
#include "korvena/shortest_design.h"
#include "line_collector.h"
#include "stop_watcher.h"

namespace korvena {
namespace {

// The refusal cases lean on these numbers: the replaced texts spell out 8000, 1500, 500 and 50,
// and the messages expect the automatic design to be a Hamming window of 53 taps. Changing a value
// here means changing those texts too.
const DesignRequest kLowPass{FilterKind::LowPass, 8000, 1500, 0, 500, 50};
const DesignRequest kBandPass{FilterKind::BandPass, 8000, 1500, 2500, 500, 60};

// The design file of request by plan, as the command line writes it.
std::string DesignFileText(const DesignRequest& request, const DesignPlan& plan,
                           const DesignOptions& options) {
  // The word is worked out once and goes both into the measures and to the export, so the summary
  // describes the same integers the file holds. Its scaling depends on the largest tap, hence the
  // plan is needed first.
  SummaryMeasures measures;
  std::optional<WordFormat> word;
  if (options.integers) {
    word = ChooseWord(options.integers->bits, options.integers->scaling, LargestTap(request, plan));
    measures.word = word;
  }
  // Kept in a local because the export takes a pointer into it, which has to stay valid for the
  // whole call. When there are no figures the export gets null.
  const auto figures = SummariseDesign(request, plan, measures);
  LineCollector sink;
  // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function returning a
  // string cannot do. After a failure the text is whatever the sink collected.
  EXPECT_TRUE(WriteExport(ExportFormat::Korvena, request, plan, figures ? &*figures : nullptr, sink,
                          word, options));
  std::string text;
  // The collected lines carry no line end, so each gets one, the last included.
  for (const std::string& line : sink.lines) text += line + "\n";
  return text;
}

// text with its first `from` replaced by `to`.
std::string Replaced(std::string text, std::string_view from, std::string_view to) {
  // The text is taken by value, so the caller's valid file stays intact for the next case. A
  // pattern that is not found fails the test; otherwise the case would quietly run on an unchanged
  // file. The second check is needed as well, since replace at npos would throw.
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The written text of tap k (17 digits) as the file holds it.
std::string TapText(double value) {
  // Seventeen significant digits give back any finite double exactly, and 32 characters are enough
  // for them with sign, point and exponent. to_chars writes no terminating NUL, so the string is
  // built from the start and the returned end.
  char text[32];
  return {text, std::to_chars(text, text + sizeof text, value, std::chars_format::general, 17).ptr};
}

// Written and read back, a design file gives its request, options, plan and
// taps exactly, whatever the window, parity, word or search.
TEST(DesignFile, ReadsBackWhatIsWritten) {
  const DesignRequest highKaiser{FilterKind::BandStop, 8000, 1500, 2500, 500, 80};
  // Used with EvenCount::Keep, the only option set below that leaves an even count as it is.
  const DesignRequest evenHighPass{FilterKind::HighPass, 8000, 1500, 0, 320, 30};
  const MeetResult met = ShortestPassingDesign(kLowPass, kMaxSearchedCount);
  // The search's plan is the expected value of the last case, so going on without a design that
  // met the request would compare against nothing meaningful.
  ASSERT_EQ(met.outcome, MeetOutcome::Met);
  const struct {
    DesignRequest request;
    DesignOptions options;
  } cases[] = {
      {kLowPass, {}},
      {kBandPass, {}},
      {highKaiser, {}},
      {evenHighPass, {EvenCount::Keep, std::nullopt, std::nullopt, std::nullopt, false}},
      {kLowPass, {EvenCount::RaiseToOdd, WindowKind::Blackman, std::nullopt, std::nullopt, false}},
      {kLowPass, {EvenCount::RaiseToOdd, WindowKind::AdjustableKaiser, 3.25, std::nullopt, false}},
      {kBandPass,
       {EvenCount::RaiseToOdd, WindowKind::AdjustableKaiser, std::nullopt,
        IntegerWord{12, Scaling::None}, false}},
      {kLowPass, {EvenCount::RaiseToOdd, std::nullopt, std::nullopt, std::nullopt, true}},
  };
  // Each case goes through the writer and then the reader; a failed ASSERT ends the test at that
  // case.
  for (const auto& c : cases) {
    // The searched case takes the plan found above, because its count comes from the search. The
    // others must be requests that PlanFor can plan, since its result is dereferenced unchecked.
    const DesignPlan plan = c.options.shortest ? met.plan : *PlanFor(c.request, c.options);
    const DesignFileRead read = ReadDesignFile(DesignFileText(c.request, plan, c.options));
    ASSERT_TRUE(read.file) << read.error;
    const DesignFile& file = *read.file;
    EXPECT_EQ(FilterName(file.request.Kind), FilterName(c.request.Kind));
    // F2 counts for the band kinds only; for low-pass and high-pass it is read back as 0.
    EXPECT_EQ(file.request.F2, IsBandKind(c.request.Kind) ? c.request.F2 : 0);
    // Options come back as they were asked for, not as they were resolved: an automatic window
    // stays empty here while plan.window below holds the one chosen, and a beta left out stays
    // left out.
    EXPECT_EQ(file.options.parity, c.options.parity);
    EXPECT_EQ(file.options.window, c.options.window);
    EXPECT_EQ(file.options.beta, c.options.beta);
    EXPECT_EQ(file.options.integers, c.options.integers);
    EXPECT_EQ(file.options.shortest, c.options.shortest);
    EXPECT_EQ(file.plan.window, plan.window);
    EXPECT_EQ(file.plan.count, plan.count);
    // Comparing bits is stricter than ==, which would let -0 pass for 0.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(file.plan.beta),
              std::bit_cast<std::uint64_t>(plan.beta));
    // Fatal, because the loop below indexes the taps by the plan's count.
    ASSERT_EQ(file.taps.size(), static_cast<std::size_t>(plan.count));
    const CoefficientGenerator coefficient(c.request.Kind, plan);
    for (std::int32_t k = 0; k < plan.count; ++k) {
      // Stops at the first wrong tap instead of reporting up to one failure for every tap of the
      // list.
      ASSERT_EQ(std::bit_cast<std::uint64_t>(file.taps[static_cast<std::size_t>(k)]),
                std::bit_cast<std::uint64_t>(coefficient.At(k)))
          << k;
    }
  }
}

// A file that cannot stand for its design is refused with a message that
// says what is wrong and where; a tap off by its last bit is rounding.
TEST(DesignFile, RefusesWhatItCannotTrust) {
  const DesignPlan plan = *PlanDesign(kLowPass);
  // The starting point of most cases below. It is itself the subject of one accepted case, which
  // shows that a refusal comes from the edit and not from the file it was made in.
  const std::string valid = DesignFileText(kLowPass, plan, {});
  const CoefficientGenerator coefficient(kLowPass.Kind, plan);
  // Sixteen taps before the centre of 53. It must not be 0, as its logarithm locates the tenth
  // digit: for 0.0123 the floor of log10 is -2, so the digit moved is the one worth 10^-11.
  const double tap10 = coefficient.At(10);
  // The tenth significant digit moved by one, and the last bit flipped.
  const double tenthDigit = tap10 + std::pow(10.0, std::floor(std::log10(std::fabs(tap10))) - 9);
  // Flipping the lowest bit moves the value by one unit in the last place, up or down, which is
  // within the two allowed.
  const double lastBit = std::bit_cast<double>(std::bit_cast<std::uint64_t>(tap10) ^ 1u);
  // A relative step of 1e-13 is about 250 times the 4e-16 allowed, yet too small to show in ten
  // digits.
  const double farther = tap10 * (1 + 1e-13);
  // The indent and comma are those of the written file. Tap 42 mirrors tap 10 and has the same
  // text, so this relies on Replaced changing the first occurrence only.
  const std::string tap10Line = "      " + TapText(tap10) + ",";
  // Rounding is two units in the last place or 4e-16 relative, whichever is
  // more: a tap near the bottom of its binade, where 2 ulps are more than
  // 4e-16 of it, and one near the top, where 3 ulps are less.
  const auto tapWhere = [&](auto mantissaFits) {
    // The search ends at the centre, index 26 of 53, so the tap found is the first of its mirrored
    // pair and the one that withTap changes.
    for (std::int32_t k = 0; k <= plan.count / 2; ++k) {
      int exponent = 0;
      // frexp gives a mantissa from 0.5 up to but not including 1, or 0 for a zero tap. One unit
      // in the last place is 2^-53 divided by the mantissa, relative to the value, so the mantissa
      // tells which of the two limits applies.
      if (mantissaFits(std::frexp(std::fabs(coefficient.At(k)), &exponent))) return k;
    }
    // A lambda with a result cannot use a fatal failure, so this one records it and returns an
    // index that exists. The cast keeps both returns of one type, as deduction requires.
    ADD_FAILURE() << "no such tap";
    return std::int32_t{0};
  };
  // Below 0.55 one unit is more than 2.01e-16 of the value: two are over 4e-16 and still accepted
  // as two units, three are over 6e-16 and break both limits. Asking for more than 0 leaves out
  // zero taps.
  const std::int32_t bottom = tapWhere([](double m) { return m > 0 && m < 0.55; });
  // Above 0.95 one unit is less than 1.17e-16 of the value, so three stay under 3.6e-16 and pass
  // by the relative limit although they are more than two units.
  const std::int32_t top = tapWhere([](double m) { return m > 0.95; });
  const auto ulpsOff = [&](std::int32_t k, int ulps) {
    double value = coefficient.At(k);
    // Each step goes to the next double toward plus infinity, so a negative tap gets smaller in
    // size.
    for (int i = 0; i < ulps; ++i) value = std::nextafter(value, HUGE_VAL);
    return value;
  };
  const auto withTap = [&](std::int32_t k, double value) {
    return Replaced(valid, "      " + TapText(coefficient.At(k)) + ",",
                    "      " + TapText(value) + ",");
  };
  // The expected message quotes the written and the designed value with 17 digits; with fewer, two
  // values three units apart could look the same.
  const auto refusedTap = [&](std::int32_t k, double value) {
    return "Koeficijent design.taps[" + std::to_string(k) +
           "] nije koeficijent dizajna: zapisano je " + TapText(value) + ", a dizajn daje " +
           TapText(coefficient.At(k)) + ".";
  };
  // The search's result is an odd N: a file that says it searched and gives
  // an even one is refused, however sound its taps.
  const DesignOptions shortest{EvenCount::RaiseToOdd, std::nullopt, std::nullopt, std::nullopt,
                               true};
  // Plans the given count directly, without a search, while the options claim one. The files for
  // 51 and 52 therefore both hold taps that fit their count, and the difference tested is parity.
  const auto shortestFile = [&](std::int32_t count) {
    return DesignFileText(kLowPass, *PlanWith(kLowPass, WindowKind::Hamming, count), shortest);
  };

  // Bytes are counted from 1, and a file cut short is reported one past its end: 300 bytes kept
  // give byte 301. The messages also fix an order of checks. A request for 3300001 taps is refused
  // for its size although design.count still says 53, and a count of 3000000 is refused as over
  // the limit before it is compared with 53.
  const struct {
    std::string text;
    std::string message;  // empty: accepted
  } cases[] = {
      {"Korvena", "Datoteka nije ispravan JSON (greška na bajtu 1)."},
      {valid.substr(0, 300), "Datoteka nije ispravan JSON (greška na bajtu 301)."},
      {"[1, 2]", "Datoteka nije Korvena dizajn: nije JSON objekat."},
      {Replaced(valid, "\"korvena-design\"", "\"other-design\""),
       "Datoteka nije Korvena dizajn: polje \"format\" je \"other-design\", a ne "
       "\"korvena-design\"."},
      {Replaced(valid, "\"version\": 1", "\"version\": 2"),
       "Datoteka je verzije 2, a ovaj program čita do verzije 1."},
      {Replaced(valid, "\"version\": 1", "\"version\": \"1\""),
       "Polje \"version\" mora biti cijeli broj."},
      {Replaced(valid, "\"fs_hz\": 8000, ", ""), "Nedostaje polje \"request.fs_hz\"."},
      {Replaced(valid, "\"fs_hz\": 8000", "\"fs_hz\": \"8000\""),
       "Polje \"request.fs_hz\" mora biti cijeli broj."},
      {Replaced(valid, "\"fs_hz\": 8000", "\"fs_hz\": 8000.5"),
       "Polje \"request.fs_hz\" mora biti cijeli broj."},
      {Replaced(valid, "\"fs_hz\": 8000", "\"fs_hz\": 4294967296"),
       "Polje \"request.fs_hz\" mora biti cijeli broj od -2147483648 do 2147483647."},
      {Replaced(valid, "\"kind\": \"lp\"", "\"kind\": \"xx\""),
       "Polje \"request.kind\" mora biti jedno od: lp, hp, bp, bs."},
      {Replaced(valid, "\"f1_hz\": 1500", "\"f1_hz\": 3600"), std::string(kMsgF1AboveLimit)},
      {Replaced(valid, "\"attenuation_db\": 50", "\"attenuation_db\": 201"),
       "Polje \"request.attenuation_db\" mora biti između 1 i 200 dB."},
      {Replaced(valid, "\"window\": \"auto\"", "\"window\": \"parzen\""),
       "Polje \"options.window\" mora biti jedno od: auto, rectangular, hanning, hamming, "
       "blackman, kaiser."},
      {Replaced(valid, "\"beta\": null, \"word\"", "\"beta\": 4, \"word\""),
       "Polje \"options.beta\" vrijedi samo uz \"options.window\": \"kaiser\"."},
      {Replaced(valid, "\"word\": null", "\"word\": {\"bits\": 40, \"scaling\": \"pow2\"}"),
       "Polje \"options.word.bits\" mora biti između 2 i 32."},
      {Replaced(valid, ", \"shortest\": false", ""), "Nedostaje polje \"options.shortest\"."},
      {Replaced(valid, "\"count\": 53", "\"count\": 3000000"),
       "Polje \"design.count\": 3000000 koeficijenata je više od 2097152, koliko ih datoteka "
       "dizajna smije imati."},
      {Replaced(Replaced(valid, "\"fs_hz\": 8000", "\"fs_hz\": 100000000"), "\"df_hz\": 500",
                "\"df_hz\": 100"),
       "Zahtjev daje 3300001 koeficijenata, više od 2097152, koliko ih datoteka dizajna smije "
       "imati."},
      {Replaced(valid, "\"window\": \"hamming\"", "\"window\": \"blackman\""),
       "Dizajn ne odgovara zahtjevu i opcijama: prozor je \"blackman\", a treba biti "
       "\"hamming\" (design.window)."},
      {Replaced(valid, "\"count\": 53", "\"count\": 55"),
       "Dizajn ne odgovara zahtjevu i opcijama: N = 55, a treba biti N = 53 (design.count)."},
      {Replaced(valid, tap10Line, ""),
       "Polje \"design.taps\" ima 52 vrijednosti, a \"design.count\" je 53."},
      {Replaced(valid, tap10Line, "      \"x\","), "Polje \"design.taps[10]\" mora biti broj."},
      {Replaced(valid, tap10Line, "      " + TapText(tenthDigit) + ","),
       "Koeficijent design.taps[10] nije koeficijent dizajna: zapisano je " + TapText(tenthDigit) +
           ", a dizajn daje " + TapText(tap10) + "."},
      {Replaced(valid, tap10Line, "      " + TapText(lastBit) + ","), ""},
      {withTap(bottom, ulpsOff(bottom, 2)), ""},
      {withTap(bottom, ulpsOff(bottom, 3)), refusedTap(bottom, ulpsOff(bottom, 3))},
      {withTap(top, ulpsOff(top, 3)), ""},
      {withTap(10, farther), refusedTap(10, farther)},
      {shortestFile(51), ""},
      {shortestFile(52),
       "Dizajn ne odgovara zahtjevu i opcijama: najkraći dizajn ima neparan N, a ne 52 "
       "(design.count)."},
      {valid, ""},
      // Nothing may follow the value, a NUL byte (the parser's end) included.
      {valid + "x",
       "Datoteka nije ispravan JSON (greška na bajtu " + std::to_string(valid.size() + 1) + ")."},
      {valid + std::string("\0{}", 3),
       "Datoteka nije ispravan JSON (greška na bajtu " + std::to_string(valid.size() + 1) + ")."},
      {Replaced(valid, "\n", std::string("\0", 1)),
       "Datoteka nije ispravan JSON (greška na bajtu " + std::to_string(valid.find('\n') + 1) +
           ")."},
      // A key given twice is refused wherever it is, not taken as its last.
      {Replaced(valid, "\"version\": 1", "\"version\": 1, \"version\": 1"),
       "Polje \"version\" je zapisano više puta."},
      {Replaced(valid, "\"fs_hz\": 8000", "\"fs_hz\": 9000, \"fs_hz\": 8000"),
       "Polje \"request.fs_hz\" je zapisano više puta."},
      {Replaced(valid, tap10Line, "      {\"a\": [{}, {\"b\": 1, \"b\": 1}]},"),
       "Polje \"design.taps[10].a[1].b\" je zapisano više puta."},
  };
  for (const auto& c : cases) {
    const DesignFileRead read = ReadDesignFile(c.text);
    // Not fatal, so every case is tried; the file text is cut to 400 bytes to keep a failure
    // readable.
    EXPECT_EQ(read.error, c.message) << c.text.substr(0, 400);
    // A file is returned exactly when there is no error, so a refused design never comes with
    // usable data.
    EXPECT_EQ(read.file.has_value(), c.message.empty()) << c.message;
  }
}

// A long design's file is read with progress to the end, and stops when asked
// to, while parsing (within one long string too) or checking the taps.
TEST(DesignFile, ReadingMovesProgressAndStops) {
  // A Df of 5 Hz at 1 MHz is a ratio of 5e-6, which takes over a million taps while staying under
  // the file limit of 2097152.
  const DesignRequest request{FilterKind::BandStop, 1000000, 100000, 200000, 5, 80};
  const DesignPlan plan = *PlanDesign(request);
  // Guards the premise of the test: the later stops have to land while a long parse or check is
  // still running.
  ASSERT_GT(plan.count, 1000000);
  LineCollector sink;
  // Written without summary figures, which the reader below accepts.
  ASSERT_TRUE(WriteExport(ExportFormat::Korvena, request, plan, nullptr, sink));
  std::string text;
  for (const std::string& line : sink.lines) text.append(line).push_back('\n');

  Progress progress;
  const DesignFileRead read = ReadDesignFile(text, ProgressPart(&progress));
  ASSERT_TRUE(read.file) << read.error;
  EXPECT_FALSE(read.stopped);
  // Exactly 1, so the reader's parts of the progress must add up to the whole with no remainder
  // left.
  EXPECT_EQ(progress.Fraction(), 1);
  // Reading without a progress must give the same taps; reporting may not affect the result.
  EXPECT_EQ(read.file->taps, ReadDesignFile(text).file->taps);

  // About 63 million characters in a single string that is never closed. Parsed to the end it
  // would be a JSON error, so the empty error expected below shows that the stop came first,
  // inside the string.
  const std::string longString = "{\"format\": \"" + std::string(std::size_t{60} << 20, 'x');
  for (const std::string_view file : {std::string_view(text), std::string_view(longString)}) {
    Progress stopped;
    // Asked for before reading begins, so no timing is involved.
    stopped.RequestStop();
    const DesignFileRead none = ReadDesignFile(file, ProgressPart(&stopped));
    EXPECT_TRUE(none.stopped);
    EXPECT_FALSE(none.file);
    // A stop is neither a result nor a refusal: there is no file and no message, and only the
    // stopped flag tells what happened.
    EXPECT_EQ(none.error, "");
  }
  // Once the parse and the check of the taps are under way.
  for (const double fraction : {0.0, 0.85}) {
    // A new object for each run, so that neither a stop request nor a fraction carries over.
    Progress watched;
    const DesignFileRead none = StoppedPast(
        watched, fraction, [&] { return ReadDesignFile(text, ProgressPart(&watched)); });
    EXPECT_TRUE(none.stopped) << fraction;
    EXPECT_FALSE(none.file) << fraction;
    EXPECT_EQ(none.error, "") << fraction;
    // Shows that the reading really ended early; a run that finished would stand at 1.
    EXPECT_LT(watched.Fraction(), 1) << fraction;
  }
}

// Lists of coefficients in the forms other tools write them.
TEST(TapList, ReadsValuesAndRefusesWhatIsNoNumber) {
  // Blank lines and a heading are skipped but still counted in the row numbers, and a heading is
  // taken only before the first value. A comma is settled by the whole list: "0,25", "-0,5", "0"
  // are decimals because -0 is no next index, while "0,1", "1,2", "2,-1" are pairs because 2,-1 is
  // no decimal. "0,5", "1,5" fits both readings and is refused, unless a heading "index,value"
  // decides for pairs.
  const struct {
    std::string text;
    std::vector<double> taps;
    std::string message;
  } cases[] = {
      {"0.25\n-0.5\n1e-3\n", {0.25, -0.5, 1e-3}, ""},
      {"h\r\n0.25\r\n\r\n+0.5\r\n", {0.25, 0.5}, ""},
      {"index,value\n0,0.25\n1, -0.5\n", {0.25, -0.5}, ""},
      {"0,0.25\n1,-0.5\n\n", {0.25, -0.5}, ""},
      {"\xEF\xBB\xBF"
       "0.25\n",
       {0.25},
       ""},
      {"", {}, "Datoteka koeficijenata je prazna: nema nijednu vrijednost."},
      {"\n \nindex,value\n", {}, "Datoteka koeficijenata je prazna: nema nijednu vrijednost."},
      {"0.25\nabc\n", {}, "Red 2 datoteke koeficijenata nije broj: \"abc\"."},
      {"0.25\n0.5x\n", {}, "Red 2 datoteke koeficijenata nije broj: \"0.5x\"."},
      {"0.25\nvalue\n", {}, "Red 2 datoteke koeficijenata nije broj: \"value\"."},
      {"0,0.25\n1,2,3\n",
       {},
       "Red 2 datoteke koeficijenata nije broj ni par indeks,vrijednost: "
       "\"1,2,3\"."},
      {"0.25\nnan\n", {}, "Red 2 datoteke koeficijenata nije konačan broj: \"nan\"."},
      {"0,inf\n", {}, "Red 1 datoteke koeficijenata nije konačan broj: \"0,inf\"."},
      // One form a file: values with a decimal point, values with a decimal
      // comma, or pairs whose first number counts the values.
      {"-0,000913999\n0,5\n", {-0.000913999, 0.5}, ""},
      {"0,25\n-0,5\n0\n", {0.25, -0.5, 0}, ""},
      {"index,value\n0,5\n1,5\n", {5, 5}, ""},
      {"0,1\n1,2\n2,-1\n", {1, 2, -1}, ""},
      {"0,5\n1,5\n",
       {},
       "Red 1 datoteke koeficijenata je dvosmislen: \"0,5\" može biti par indeks,vrijednost ili "
       "broj s decimalnim zarezom, i tako i ostali redovi; napišite decimalnu tačku ili zaglavlje "
       "\"index,value\"."},
      {"0,0.25\n1,0.5\n3,0.75\n",
       {},
       "Red 3 datoteke koeficijenata ima indeks 3, a treba 2: \"3,0.75\"."},
      {"7,0.25\n7,0.5\n", {}, "Red 1 datoteke koeficijenata ima indeks 7, a treba 0: \"7,0.25\"."},
      {"0.25\n1,0.5\n",
       {},
       "Red 2 datoteke koeficijenata nije zapisan kao prethodni redovi (brojevi s decimalnom "
       "tačkom): \"1,0.5\"."},
      {"0,0.25\n0.5\n",
       {},
       "Red 2 datoteke koeficijenata nije zapisan kao prethodni redovi (parovi indeks,vrijednost): "
       "\"0.5\"."},
      {"0,25\n\n0.5\n",
       {},
       "Red 3 datoteke koeficijenata nije zapisan kao prethodni redovi (brojevi s decimalnim "
       "zarezom ili parovi indeks,vrijednost): \"0.5\"."},
      {"index,value\n-0,5\n",
       {},
       "Red 2 datoteke koeficijenata nije par indeks,vrijednost, kako zaglavlje najavljuje: "
       "\"-0,5\"."},
      // Magnitudes: at most 1e300, and zero or a normal double.
      {"-1e300\n0e-400\n2.2250738585072014e-308\n", {-1e300, 0, 2.2250738585072014e-308}, ""},
      {"1e308\n",
       {},
       "Red 1 datoteke koeficijenata ima vrijednost veću od 1e300 po apsolutnoj vrijednosti: "
       "\"1e308\"."},
      {"0.5\n-1e400\n",
       {},
       "Red 2 datoteke koeficijenata ima vrijednost veću od 1e300 po apsolutnoj vrijednosti: "
       "\"-1e400\"."},
      {"1e-310\n",
       {},
       "Red 1 datoteke koeficijenata ima vrijednost različitu od nule, a po apsolutnoj "
       "vrijednosti manju od najmanjeg normalnog broja 2.2250738585072014e-308: \"1e-310\"."},
      {"0,1e-400\n",
       {},
       "Red 1 datoteke koeficijenata ima vrijednost različitu od nule, a po apsolutnoj "
       "vrijednosti manju od najmanjeg normalnog broja 2.2250738585072014e-308: \"0,1e-400\"."},
      {"{\"format\": \"x\"}",
       {},
       "Datoteka nije Korvena dizajn: polje \"format\" je \"x\", a ne \"korvena-design\"."},
  };
  for (const auto& c : cases) {
    const TapListRead read = ReadTapList(c.text);
    EXPECT_EQ(read.error, c.message) << c.text;
    // Refused lists expect no taps, so the values read before the bad row must not be returned.
    EXPECT_EQ(read.taps, c.taps) << c.text;
  }
  // One more than the limit is refused; the limit itself is read.
  std::string most;
  // Two bytes a row make a text of 4 MiB, the shortest kind of list that reaches the limit.
  for (std::int32_t k = 0; k < kMaxDesignFileCount; ++k) most += "0\n";
  EXPECT_EQ(ReadTapList(most).taps.size(), static_cast<std::size_t>(kMaxDesignFileCount));
  EXPECT_EQ(ReadTapList(most + "0\n").error,
            "Datoteka koeficijenata ima više od 2097152 vrijednosti.");
  // A design file gives its taps.
  const DesignPlan plan = *PlanDesign(kBandPass);
  // The same entry point takes a design file, told apart by its content, and gives the taps at
  // their exact values.
  const TapListRead design = ReadTapList(DesignFileText(kBandPass, plan, {}));
  EXPECT_EQ(design.taps, DesignCoefficients(kBandPass, plan));
}

// Taps given are measured and written as the design's own: the same figures
// bit for bit, the same values in every export, a JSON without a window.
TEST(GivenTaps, AreMeasuredAndWrittenAsTheDesigns) {
  const DesignPlan plan = *PlanDesign(kBandPass);
  const std::vector<double> taps = DesignCoefficients(kBandPass, plan);
  // All three measures are asked for, so that the figures for a given word, for printed values and
  // for the smallest word are compared too. The dereferences below depend on the first and the
  // last being set.
  SummaryMeasures measures;
  measures.word = ChooseWord(12, Scaling::Pow2, LargestTap(kBandPass, plan));
  measures.printed = true;
  measures.smallestWord = Scaling::Pow2;
  const auto designed = SummariseDesign(kBandPass, plan, measures);
  const auto given = SummariseTaps(kBandPass, taps, measures);
  // Both results are optional and are dereferenced from here on.
  ASSERT_TRUE(designed && given);
  EXPECT_EQ(SummaryLines(*given, "."), SummaryLines(*designed, "."));
  // Printed lines can hide a difference beyond their last digit, so the levels are also compared
  // as doubles.
  EXPECT_EQ(given->attained.db, designed->attained.db);
  EXPECT_EQ(given->quantised->attained.db, designed->quantised->attained.db);
  EXPECT_EQ(given->smallestWord->bits, designed->smallestWord->bits);

  for (const ExportFormatInfo& info : kExportFormats) {
    if (IsLabReport(info.format)) continue;  // the road's
    LineCollector fromPlan;
    LineCollector fromTaps;
    // Both exports get no figures, which leaves the taps and the naming of the design as the only
    // sources of a difference.
    ASSERT_TRUE(WriteExport(info.format, kBandPass, plan, nullptr, fromPlan));
    ASSERT_TRUE(WriteExport(info.format, kBandPass, taps, nullptr, fromTaps));
    // The comments differ where they name the window or the design; every
    // other line is the same.
    const auto others = [](const LineCollector& sink) {
      // A line holding any of these pieces is dropped from both outputs before they are compared.
      // The list has to grow when an export names the window or the design in a new way.
      constexpr std::string_view kNaming[] = {"Prozorska", "Koeficijenti:", "(Korvena)",
                                              "(double).", "\"window\"",    "beta"};
      std::vector<std::string> kept;
      for (const std::string& line : sink.lines) {
        if (std::none_of(std::begin(kNaming), std::end(kNaming), [&](std::string_view naming) {
              return line.find(naming) != std::string::npos;
            })) {
          kept.push_back(line);
        }
      }
      return kept;
    };
    // Keeps the comparison below from passing on nearly empty lists: at least one line for each
    // tap must survive the filter.
    EXPECT_GE(others(fromTaps).size(), taps.size()) << info.name;
    EXPECT_EQ(others(fromTaps), others(fromPlan)) << info.name;
  }
  LineCollector json;
  ASSERT_TRUE(WriteExport(ExportFormat::Json, kBandPass, taps, nullptr, json));
  EXPECT_NE(std::find(json.lines.begin(), json.lines.end(), "  \"window\": null,"),
            json.lines.end());
  // Taps that do not mirror are found at their first index.
  EXPECT_EQ(FirstUnmirroredTap(taps, Mirror::Even), std::nullopt);
  std::vector<double> bent = taps;
  // A change of 0.1 percent to one tap of a pair; the index reported is that of the pair's earlier
  // tap, not of its mirror near the end.
  bent[4] *= 1.001;
  EXPECT_EQ(FirstUnmirroredTap(bent, Mirror::Even), 4u);
  // Each list is tried both ways, and an empty result means that it mirrors. For 1, 2, 3, 2, -1
  // the even test fails at 0, as 1 is not -1, while the odd test passes there and fails at 1, as 2
  // is not -2. All zeros mirror both ways.
  const struct {
    std::vector<double> taps;
    std::optional<std::size_t> even;
    std::optional<std::size_t> odd;
  } cases[] = {
      {{1, 2, 0, -2, -1}, 0, std::nullopt},
      {{1, 2, 0.5, -2, -1}, 0, 2},  // an odd N's centre tap must be 0
      {{0.5, -0.5}, 0, std::nullopt},
      {{1, 2, 3, 2, -1}, 0, 1},
      {{0, 0, 0}, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FirstUnmirroredTap(c.taps, Mirror::Even), c.even) << c.taps.size();
    EXPECT_EQ(FirstUnmirroredTap(c.taps, Mirror::Odd), c.odd) << c.taps.size();
  }
}

}  // namespace
}  // namespace korvena

/*
 * Checks a streaming FIR filter, the reading and writing of signal files, the building of spectra
 * and waveforms, and the calls that join these to a filter design, mostly against slow references
 * computed here. Seeded noise goes through the filter in blocks, and the result is compared with a
 * plain convolution or, for integer taps, with FilterFixed. The file tests put small files in a
 * scratch folder and read them back through OpenSignal. Samples of several channels are
 * interleaved, so vector offsets count samples while block sizes count frames. A filter is fed and
 * then finished, and a writer is written to and then committed, before the result is examined.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "korvena/fixed_filter.h"
#include "korvena/signal_file.h"
#include "korvena/signal_filter.h"
#include "korvena/signal_road.h"
#include "korvena/signal_view.h"
#include "scratch_folder.h"

namespace korvena {
namespace {

// A fixed seed repeats the same samples on each run with the same standard library. Clamping to
// [-1, 1] keeps them within full scale and bounds a filter's output by the sum of its |h_k|, on
// which the tolerance of the direct-sum test rests.
std::vector<double> Noise(std::size_t count, unsigned seed, double scale = 0.4) {
  std::mt19937 generator(seed);
  std::normal_distribution<double> value(0, scale);
  std::vector<double> x(count);
  for (double& sample : x) sample = std::clamp(value(generator), -1.0, 1.0);
  return x;
}

// y[n] = sum of h_k x[n - k], in long double, channel by channel.
std::vector<double> Direct(const std::vector<double>& h, const std::vector<double>& x,
                           std::size_t channels) {
  const std::size_t frames = x.size() / channels;
  std::vector<double> y(x.size());
  for (std::size_t c = 0; c < channels; ++c) {
    for (std::size_t n = 0; n < frames; ++n) {
      long double sum = 0;
      // The bound k <= n takes everything before the first frame as zero and keeps the unsigned n
      // - k from wrapping. With 3 taps at n = 1, only h[0] x[1] and h[1] x[0] are summed.
      for (std::size_t k = 0; k < h.size() && k <= n; ++k) sum += h[k] * x[(n - k) * channels + c];
      y[n * channels + c] = static_cast<double>(sum);
    }
  }
  return y;
}

// The filter fed in blocks of the sizes given, in turn, then finished.
std::vector<double> Filtered(const SignalFilterSpec& spec, const std::vector<double>& x,
                             std::size_t channels, std::vector<std::size_t> blocks) {
  SignalFilter filter(spec, static_cast<std::int32_t>(channels));
  std::vector<double> y;
  std::size_t at = 0;
  for (std::size_t i = 0; at < x.size(); ++i) {
    // The sizes are cycled and the last block is cut to the frames left: {1, 7, 1000, 3} over 300
    // frames gives blocks of 1, 7 and 292. x must hold whole frames and some size must be above
    // zero, or at stops advancing and the loop never ends.
    const std::size_t frames = std::min(blocks[i % blocks.size()], (x.size() - at) / channels);
    filter.Feed(std::span(x).subspan(at, frames * channels), y);
    at += frames * channels;
  }
  // Finish appends to y as well: an aligned output needs input from later frames, so the last ones
  // can come out only once the input is known to have ended.
  filter.Finish(y);
  return y;
}

// Random taps have no symmetry, so a filter that applied its coefficients in reverse would not
// match Direct.
std::vector<double> Taps(std::size_t n, unsigned seed) { return Noise(n, seed, 0.1); }

// Directly or by FFT, in blocks of any size: lfilter's output, as many
// frames as fed; by FFT the same bits whatever the blocks.
TEST(SignalFilter, IsTheDirectSumInAnyBlocks) {
  // The tap counts lie on both sides of 64, a length that the end of this test shows to run
  // without an FFT, while 4001 uses one. The cases with 2 and 3 channels would show history
  // leaking from one channel into another.
  const struct {
    std::size_t taps, channels, frames;
  } cases[] = {{1, 1, 300},   {5, 2, 1000},    {64, 1, 5000},
               {65, 3, 5000}, {301, 2, 20000}, {4001, 1, 30000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.taps);
    SignalFilterSpec spec;
    spec.taps = Taps(c.taps, 3);
    const std::vector<double> x = Noise(c.frames * c.channels, 4);
    const std::vector<double> want = Direct(spec.taps, x, c.channels);
    double scale = 0;
    for (const double h : spec.taps) scale += std::fabs(h);
    const std::vector<double> whole = Filtered(spec, x, c.channels, {c.frames});
    ASSERT_EQ(whole.size(), x.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
      // The tolerance grows with the sum of |h_k|, the largest magnitude an output can reach while
      // |x| <= 1, so it stays relative for 1 tap as for 4001.
      ASSERT_NEAR(whole[i], want[i], 1e-13 * scale) << i;
    }
    // Equality here is exact: cutting the input differently must not change even the rounding. The
    // second list gives two unequal blocks, 151 and 149 frames when there are 300.
    EXPECT_EQ(Filtered(spec, x, c.channels, {1, 7, 1000, 3}), whole);
    EXPECT_EQ(Filtered(spec, x, c.channels, {c.frames / 2 + 1}), whole);
  }
  SignalFilterSpec longer;
  longer.taps = Taps(4001, 1);
  // FftSize is 0 when the sum is taken directly, so these checks pin the choice at 4001 and at 64
  // taps.
  EXPECT_GT(SignalFilter(longer, 1).FftSize(), 0);
  longer.taps.resize(64);
  EXPECT_EQ(SignalFilter(longer, 1).FftSize(), 0);
}

// With align, y[n] = sum of h_k x[n + (N-1)/2 - k], as many samples;
// refused for an even N.
TEST(SignalFilter, AlignRemovesTheDelay) {
  for (const std::size_t n : {std::size_t{3}, std::size_t{201}}) {
    SignalFilterSpec spec;
    spec.taps = Taps(n, 5);
    spec.align = true;
    // An empty string means the spec can be aligned; otherwise the string holds the reason.
    ASSERT_EQ(AlignRefusal(spec), "");
    const std::vector<double> x = Noise(2 * 3000, 6);
    const std::vector<double> y = Filtered(spec, x, 2, {999});
    ASSERT_EQ(y.size(), x.size());
    const std::size_t delay = (n - 1) / 2;
    std::vector<double> padded = x;
    // Direct knows no alignment, so the input is lengthened by delay frames of zeros, 2 * delay
    // samples for two channels, and the comparison starts that much later. For 201 taps the delay
    // is 100 frames and y[0] is matched with lagged[200]. The zeros stand in for the input past
    // the end that the last aligned outputs reach for.
    padded.resize(x.size() + 2 * delay, 0.0);
    const std::vector<double> lagged = Direct(spec.taps, padded, 2);
    for (std::size_t i = 0; i < y.size(); ++i) {
      ASSERT_NEAR(y[i], lagged[i + 2 * delay], 1e-14) << i;
    }
  }
  SignalFilterSpec even;
  even.taps = Taps(4, 1);
  even.align = true;
  // With 4 taps the centre is at (4 - 1) / 2 = 1.5, between two samples, so no whole shift removes
  // the delay. The length matters only while align is set.
  EXPECT_NE(AlignRefusal(even), "");
  even.align = false;
  EXPECT_EQ(AlignRefusal(even), "");
}

// Each expected value is x * 2^(bits - 1), rounded and then limited to the signed range of that
// width. 0.5 / 32768 scales to 0.5 and gives 1, where halves to even would give 0; 1.0 scales to
// 32768 and stops at 32767. With 2 bits the range is -2 to 1, and 0.3 scales to 0.6, hence 1. NaN
// becomes 0.
TEST(SignalFilter, SamplesAsIntegersRoundHalvesAwayAndSaturate) {
  const struct {
    double x;
    std::int32_t bits, integer;
  } cases[] = {
      {0.5, 16, 16384},
      {-1.0, 16, -32768},
      {1.0, 16, 32767},
      {1.5 / 32768, 16, 2},
      {-1.5 / 32768, 16, -2},
      {0.5 / 32768, 16, 1},
      {-0.5 / 32768, 16, -1},
      {std::nan(""), 16, 0},
      {2.0, 32, 2147483647},
      {-2.0, 32, -2147483647 - 1},
      {0.3, 2, 1},
      {-0.3, 2, -1},
  };
  for (const auto& c : cases) EXPECT_EQ(SampleInteger(c.x, c.bits), c.integer) << c.x;
}

// The integers' filter is the FPGA core's model bit for bit, at the input's
// scale, however its accumulator is summed.
TEST(SignalFilter, IntegersAreTheCoresModel) {
  // The names tell which way of summing a case is meant for. The test cannot see which one was
  // used; it only demands that the result equal the model's.
  const struct {
    const char* name;
    std::vector<std::int32_t> taps;
    FixedWords words;
  } cases[] = {
      {"summed in doubles", {-60, 14, 87, 21, -126, 21, 87, 14, -60}, {{16, 1}, 16, 16}},
      {"in 64 bits", {2000000000, -1000000000, 2000000000}, {{32, 0}, 16, 20}},
      {"in 128 bits", {2147483647, -2147483647, 2147483647}, {{32, 0}, 32, 64}},
      {"saturated", {30000, 30000, 30000}, {{16, 0}, 12, 8}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SignalFilterSpec spec;
    spec.fixed = FixedTaps{c.taps, c.words};
    const std::vector<double> x = Noise(2 * 500, 8, 0.6);
    const std::vector<double> y = Filtered(spec, x, 2, {77});
    ASSERT_EQ(y.size(), x.size());
    for (std::size_t channel = 0; channel < 2; ++channel) {
      std::vector<std::int32_t> integers;
      // Each channel is taken out and run through the model alone, quantised by SampleInteger as
      // the filter's own input has to be.
      for (std::size_t i = channel; i < x.size(); i += 2) {
        integers.push_back(SampleInteger(x[i], c.words.inputBits));
      }
      const std::vector<std::int64_t> want = FilterFixed(c.taps, c.words, integers);
      for (std::size_t n = 0; n < want.size(); ++n) {
        // Multiplying by 2^(1 - inputBits) turns the model's integers back into samples: with 16
        // input bits, 16384 becomes 0.5. Scaling by a power of two adds no rounding, so exact
        // equality can be asked for.
        ASSERT_EQ(y[2 * n + channel],
                  std::ldexp(static_cast<double>(want[n]), 1 - c.words.inputBits))
            << n;
      }
    }
    // Given as integers, beyond X bits too, the outputs are y itself.
    std::vector<std::int64_t> given(300);
    for (std::size_t i = 0; i < given.size(); ++i) {
      // The factor 3 carries values to as much as three times full scale, so the filter itself
      // must saturate them. The interleaved x serves here simply as 300 samples of one channel.
      given[i] = static_cast<std::int64_t>(x[i] * 3 * std::ldexp(1.0, c.words.inputBits - 1));
    }
    SignalFilter filter(spec, 1);
    std::vector<std::int64_t> raw;
    filter.FeedIntegers(std::span(given).first(111), raw);
    filter.FeedIntegers(std::span(given).subspan(111), raw);
    filter.FinishIntegers(raw);
    std::vector<std::int32_t> saturated;
    // The shift is made in 64 bits because an inputBits of 32 needs 2^31, which a 32-bit integer
    // cannot hold. For 16 bits top is 32767 and the clamp runs from -32768 to 32767.
    const std::int64_t top = (std::int64_t{1} << (c.words.inputBits - 1)) - 1;
    for (const std::int64_t v : given) {
      saturated.push_back(static_cast<std::int32_t>(std::clamp(v, -top - 1, top)));
    }
    EXPECT_EQ(raw, FilterFixed(c.taps, c.words, saturated));
  }
}

// The temporary stream is destroyed at the end of its statement, so the file is flushed and closed
// before the path is returned. Binary mode keeps the line endings exactly as the test spells them.
std::string Write(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
  return path.string();
}

// Reads every frame of a signal file.
std::vector<double> ReadAll(SignalReader& reader) {
  std::vector<double> all;
  std::vector<double> block(static_cast<std::size_t>(3 * reader.Info().channels));
  for (;;) {
    // Read returns the number of frames, 0 at the end and a negative number on an error. Blocks of
    // only 3 frames make longer files take several calls. The check is EXPECT because a fatal
    // ASSERT cannot be used in a function that returns a value; after an error the samples read so
    // far are returned.
    const std::int64_t got = reader.Read(block.data(), 3);
    EXPECT_GE(got, 0) << reader.Error();
    if (got <= 0) return all;
    all.insert(all.end(), block.begin(), block.begin() + got * reader.Info().channels);
  }
}

// Separator, header and decimal sign are all found from the text, since OpenSignal is given only a
// path. In "0,5;-1,25" the semicolon separates columns, which leaves the comma to be the decimal
// sign. Blank lines and spaces around numbers are skipped, and samples come out row by row.
TEST(SignalFile, TextRowsAndColumns) {
  const ScratchFolder folder("signal-text");
  const struct {
    const char* name;
    std::string text;
    std::vector<std::string> header;
    char separator;
    std::vector<double> samples;
  } cases[] = {
      {"commas, a header",
       "left,right\n0.5,-0.25\n1e-3, 2\n",
       {"left", "right"},
       ',',
       {0.5, -0.25, 0.001, 2}},
      {"semicolons, CR LF", "0.5;1\r\n\r\n-1;+0.125\r\n", {}, ';', {0.5, 1, -1, 0.125}},
      {"white space, one column", "  x\n 1 \n\t2\n3", {"x"}, ' ', {1, 2, 3}},
      {"white space", "1 2\t3\n4  5 6\n", {}, ' ', {1, 2, 3, 4, 5, 6}},
      {"decimal commas", "x;y\n0,5;-1,25\n2;3,5e-1\n", {"x", "y"}, ';', {0.5, -1.25, 2, 0.35}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SignalOpened opened = OpenSignal(Write(folder.Path() / "a.csv", c.text));
    ASSERT_TRUE(opened.reader) << opened.error;
    EXPECT_EQ(opened.reader->Info().header, c.header);
    EXPECT_EQ(opened.reader->Info().separator, c.separator);
    EXPECT_TRUE(opened.reader->Info().text);
    EXPECT_EQ(ReadAll(*opened.reader), c.samples);
  }
}

// The messages name the row as counted in the file, with header and blank lines included: in
// "h\n1\n2\n\n1 5\n" the faulty row is the fifth. A word in the first row passes as a header, but
// in a later row it is an error, and "nan" is not accepted as a number.
TEST(SignalFile, TextThatIsNoSignalIsRefusedWithItsRow) {
  const ScratchFolder folder("signal-bad");
  const struct {
    std::string text;
    std::string error;
  } cases[] = {
      {"", "Fajl nema nijednog uzorka: nijedan red brojeva."},
      {"a,b\n\n", "Fajl nema nijednog uzorka: nijedan red brojeva."},
      {"1,2\n3,x\n", "Red 2: „x“ nije broj (s decimalnom tačkom): „3,x“."},
      {"1,2\n3\n", "Red 2 ima 1 kolonu, a prvi red 2: „3“."},
      {"h\n1\n2\n\n1 5\n", "Red 5 ima 2 kolone, a prvi red 1: „1 5“."},
      {"1;2\n3;nan\n", "Red 2: „nan“ nije broj (s decimalnom tačkom ili zarezom): „3;nan“."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string path = Write(folder.Path() / "bad.txt", c.text);
    SignalOpened opened = OpenSignal(path);
    std::string error = opened.error;
    bool content = opened.content;
    // An error may show at opening or only once reading gets to the row, so the message and the
    // content flag are taken from whichever stage failed.
    if (opened.reader) {
      // 16 doubles hold 8 frames of at most two columns; a case with more columns needs a larger
      // block.
      std::vector<double> block(16);
      while (opened.reader->Read(block.data(), 8) > 0) {
      }
      error = opened.reader->Error();
      content = opened.reader->ContentError();
    }
    EXPECT_EQ(error, c.error);
    EXPECT_TRUE(content);
  }
  // A file that cannot be opened is told apart from one with bad text: content stays false and the
  // error is the system's own message.
  const SignalOpened missing = OpenSignal((folder.Path() / "none.wav").string());
  EXPECT_FALSE(missing.reader);
  EXPECT_FALSE(missing.content);
  EXPECT_EQ(missing.error, "No such file or directory");
}

// Text out: 17 digits, the decimal separator asked for, ";" between columns
// where it is ",", the header kept.
TEST(SignalFile, TextWrittenKeepsItsColumns) {
  const ScratchFolder folder("signal-text-out");
  const std::string path = (folder.Path() / "out.csv").string();
  SignalLayout layout;
  layout.channels = 2;
  layout.header = {"L", "R"};
  // A decimal comma rules out the comma between columns, so the writer has to switch to ";".
  layout.decimalSeparator = ",";
  SignalOutput output = OpenSignalOutput(path, {SignalContainer::Text, std::nullopt}, layout);
  ASSERT_TRUE(output.writer) << output.error;
  const double samples[] = {0.1, -2, 1.0 / 3, 1e-20};
  ASSERT_TRUE(output.writer->Write(samples, 2));
  ASSERT_TRUE(output.writer->Commit());
  std::ifstream file(path);
  const std::string text{std::istreambuf_iterator<char>(file), {}};
  // 17 significant digits are enough to restore any double exactly, which is why 0.1 appears as
  // 0,10000000000000001 and why the samples read back below can be compared without a tolerance.
  EXPECT_EQ(text, "L;R\n0,10000000000000001;-2\n0,33333333333333331;9,9999999999999995e-21\n");
  // And it reads back as written.
  SignalOpened opened = OpenSignal(path);
  ASSERT_TRUE(opened.reader) << opened.error;
  EXPECT_EQ(opened.reader->Info().header, layout.header);
  EXPECT_EQ(ReadAll(*opened.reader), std::vector<double>(std::begin(samples), std::end(samples)));
}

// Audio written and read back: b-bit PCM round(y * 2^(b-1)), halves to even,
// saturated and counted; floats as they are.
TEST(SignalFile, AudioRoundTrips) {
  const ScratchFolder folder("signal-audio");
  // s is one step of 16-bit PCM, so the samples 0.5 s, 1.5 s, 2.5 s and -0.5 s fall exactly
  // halfway between codes.
  const double s = 1.0 / 32768;
  const std::vector<double> samples = {0.5 * s, 1.5 * s, 2.5 * s, -0.5 * s,
                                       1.0,     -1.5,    0.25,    12 * s};
  // Halves go to the even code: 0.5 to 0, 1.5 and 2.5 both to 2. SampleInteger instead rounds them
  // away from zero. 1.0 is limited to 32767 s and -1.5 to -1; they sit in different channels,
  // hence the clipped counts {1, 1}.
  const std::vector<double> pcm16 = {0, 2 * s, 2 * s, 0, 32767 * s, -1, 0.25, 12 * s};
  const struct {
    const char* name;
    SignalEncoding encoding;
    std::vector<double> back;
    std::vector<std::int64_t> clipped;
  } cases[] = {
      {"a.wav", {SignalContainer::Wav, SampleType::Pcm16}, pcm16, {1, 1}},
      {"a.flac", {SignalContainer::Flac, SampleType::Pcm16}, pcm16, {1, 1}},
      {"a.aiff", {SignalContainer::Aiff, SampleType::Double}, samples, {0, 0}},
      {"f.wav", {SignalContainer::Wav, SampleType::Float}, samples, {0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = (folder.Path() / c.name).string();
    SignalLayout layout;
    layout.channels = 2;
    layout.sampleRate = 8000;
    SignalOutput output = OpenSignalOutput(path, c.encoding, layout);
    ASSERT_TRUE(output.writer) << output.error;
    ASSERT_TRUE(output.writer->Write(samples.data(), 4));
    ASSERT_TRUE(output.writer->Commit()) << output.writer->Error();
    EXPECT_EQ(output.writer->Clipped(), c.clipped);
    SignalOpened opened = OpenSignal(path);
    ASSERT_TRUE(opened.reader) << opened.error;
    EXPECT_EQ(opened.reader->Info().channels, 2);
    EXPECT_EQ(opened.reader->Info().sampleRate, 8000);
    EXPECT_EQ(opened.reader->Info().frames, 4);
    EXPECT_EQ(opened.reader->Info().type, c.encoding.type);
    const std::vector<double> back = ReadAll(*opened.reader);
    ASSERT_EQ(back.size(), c.back.size());
    for (std::size_t i = 0; i < back.size(); ++i) {
      // PCM and double must come back exactly, with a tolerance of 0; only 32-bit float is given
      // some slack.
      EXPECT_NEAR(back[i], c.back[i], c.encoding.type == SampleType::Float ? 1e-7 : 0) << i;
    }
  }
  // Ogg Vorbis, lossy: what it holds is near, not the same.
  const std::string ogg = (folder.Path() / "a.ogg").string();
  // The channel count is left at its default, and the 8000 values below are passed as 8000 frames,
  // so that default has to be one channel.
  SignalLayout mono;
  mono.sampleRate = 8000;
  SignalOutput output = OpenSignalOutput(ogg, {SignalContainer::Ogg, std::nullopt}, mono);
  ASSERT_TRUE(output.writer) << output.error;
  const std::vector<double> tone = Noise(8000, 2, 0.1);
  ASSERT_TRUE(output.writer->Write(tone.data(), 8000));
  ASSERT_TRUE(output.writer->Commit());
  const SignalOpened opened = OpenSignal(ogg);
  ASSERT_TRUE(opened.reader) << opened.error;
  EXPECT_TRUE(opened.reader->Info().lossy);
  // A lossy file has no sample type to report, so type is empty.
  EXPECT_FALSE(opened.reader->Info().type);
}

// FLAC takes at most 24 bits here, so 32-bit PCM and float both become Pcm24, while Pcm8 is kept.
// An input without a type, such as text, gets Double in AIFF. Ogg and text outputs carry no sample
// type whatever the input was.
TEST(SignalFile, EncodingIsTheInputsTypeOrTheNearest) {
  const auto info = [](std::optional<SampleType> type) {
    SignalInfo i;
    i.type = type;
    return i;
  };
  const struct {
    SignalContainer container;
    std::optional<SampleType> in, out;
    const char* name;
  } cases[] = {
      {SignalContainer::Wav, SampleType::Pcm16, SampleType::Pcm16, "WAV, 16-bit PCM"},
      {SignalContainer::Flac, SampleType::Pcm32, SampleType::Pcm24, "FLAC, 24-bit PCM"},
      {SignalContainer::Flac, SampleType::Float, SampleType::Pcm24, "FLAC, 24-bit PCM"},
      {SignalContainer::Flac, SampleType::Pcm8, SampleType::Pcm8, "FLAC, 8-bit PCM"},
      {SignalContainer::Aiff, std::nullopt, SampleType::Double, "AIFF, 64-bit float"},
      {SignalContainer::Wav, SampleType::Float, SampleType::Float, "WAV, 32-bit float"},
      {SignalContainer::Ogg, SampleType::Pcm16, std::nullopt, "Ogg Vorbis"},
      {SignalContainer::Text, SampleType::Pcm16, std::nullopt, "text"},
  };
  for (const auto& c : cases) {
    const SignalEncoding encoding = EncodingFor(c.container, info(c.in));
    EXPECT_EQ(encoding.type, c.out) << c.name;
    EXPECT_EQ(EncodingName(encoding), c.name);
  }
  // The extension is matched without regard to case, and a bare "wav" has no extension, so it
  // names no container.
  EXPECT_EQ(ContainerOf("/a/b.WAV"), SignalContainer::Wav);
  EXPECT_EQ(ContainerOf("x.aif"), SignalContainer::Aiff);
  EXPECT_EQ(ContainerOf("x.mp3"), std::nullopt);
  EXPECT_EQ(ContainerOf("wav"), std::nullopt);
}

// A sine of amplitude a at a bin's frequency shows a^2 / 2 there; each
// column holds the lows and highs of its frames, at every zoom.
TEST(SignalView, SpectraAndWaveforms) {
  constexpr double kPi = 3.14159265358979323846;
  const std::size_t frames = 3 * 4096;
  std::vector<double> sine(frames);
  // The sine makes exactly 100 cycles in 4096 samples, so its power falls on bin 100 instead of
  // between bins.
  for (std::size_t n = 0; n < frames; ++n) sine[n] = 0.5 * std::sin(2 * kPi * 100.0 * n / 4096);
  SignalViewBuilder builder(1, 8192, static_cast<std::int64_t>(frames));
  builder.Take(sine, sine);
  const SignalView view = builder.Finish();
  ASSERT_EQ(view.inputSpectra.size(), 1u);
  const Spectrum& spectrum = view.inputSpectra[0];
  // Segments of 4096 frames starting every 2048 fit (12288 - 4096) / 2048 + 1 = 5 times. The bin
  // width is 8192 / 4096 = 2 Hz, and 4096 / 2 + 1 = 2049 bins reach from zero to half the rate.
  EXPECT_EQ(spectrum.segments, 5);
  EXPECT_DOUBLE_EQ(spectrum.binHz, 2.0);
  ASSERT_EQ(spectrum.db.size(), 2049u);
  // Amplitude 0.5 gives a power of 0.5^2 / 2 = 0.125, about -9.03 dB.
  EXPECT_NEAR(spectrum.db[100], 10 * std::log10(0.125), 1e-9);
  EXPECT_LT(spectrum.db[300], -200);

  const std::vector<double> x = Noise(5000, 9);
  // This builder is given neither a sample rate nor a frame count, and the waveform still has to
  // report all 5000 frames.
  SignalViewBuilder waves(1, 0);
  waves.Take(x, x);
  const SignalView wave = waves.Finish();
  const Waveform& w = wave.inputWaves[0];
  EXPECT_EQ(w.frames, 5000);
  for (const std::int32_t columns : {1, 7, 640, 5000, 9000}) {
    // The ranges are the whole signal, a short stretch inside it, and one that runs past the end
    // and must be cut at 5000. Together with the column counts they give widths from many frames
    // per column to a small fraction of one.
    for (const auto& [from, to] :
         {std::pair{0, 5000}, std::pair{1234, 1300}, std::pair{4990, 6000}}) {
      const std::vector<Column> got = WaveformColumns(w, from, to, columns);
      const std::int64_t end = std::min(to, 5000);
      const double width = static_cast<double>(end - from) / columns;
      ASSERT_LE(got.size(), static_cast<std::size_t>(columns));
      for (std::size_t c = 0; c < got.size(); ++c) {
        // Column c covers the frames from a up to b, and always at least one. For 1234 to 1300 in
        // 7 columns the width is about 9.43, so column 0 covers 1234 to 1242 and column 1 covers
        // 1243 to 1251.
        const auto a = from + static_cast<std::int64_t>(std::floor(c * width));
        const auto b =
            std::max(a + 1, from + static_cast<std::int64_t>(std::floor((c + 1) * width)));
        const auto low = *std::min_element(x.begin() + a, x.begin() + std::min(b, end));
        const auto high = *std::max_element(x.begin() + a, x.begin() + std::min(b, end));
        // A column may take in the rest of its coarsest bucket: never less.
        EXPECT_LE(got[c].low, static_cast<float>(low)) << columns << " " << c;
        EXPECT_GE(got[c].high, static_cast<float>(high)) << columns << " " << c;
        // At one frame or less per column there is nothing to merge, so the low must be the sample
        // itself.
        if (width <= 1) {
          EXPECT_EQ(got[c].low, static_cast<float>(low));
        }
      }
    }
  }
}

}  // namespace
}  // namespace korvena

namespace korvena {
namespace {

// A signal file through a design on the road: each way it ends, and the
// file written only when it is Done.
TEST(SignalRoad, WritesTheFilteredFileOrSaysWhyNot) {
  const ScratchFolder folder("signal-road");
  const std::string good = Write(folder.Path() / "good.csv", "a;b\n0,5;1\n-1;0,25\n");
  const std::string bad = Write(folder.Path() / "bad.csv", "1,2\n3,x\n");
  DesignOrder order;
  order.request = {FilterKind::LowPass, 8000, 1500, 2500, 500, 50};
  order.output.kind = OutputKind::Signal;
  const struct {
    const char* name;
    std::string in, out;
    std::int32_t fs;
    bool evenAlign;
    SignalFiling::Outcome outcome;
  } cases[] = {
      {"text to text", good, "out.csv", 8000, false, SignalFiling::Outcome::Done},
      {"text to audio", good, "out.wav", 8000, false, SignalFiling::Outcome::Done},
      {"no rate for audio", good, "out.flac", 0, false, SignalFiling::Outcome::NoRate},
      {"no format", good, "out.mp3", 8000, false, SignalFiling::Outcome::NoFormat},
      {"a bad row", bad, "out.csv", 8000, false, SignalFiling::Outcome::Unreadable},
      {"no file", "missing.wav", "out.csv", 8000, false, SignalFiling::Outcome::Unreadable},
      {"even N aligned", good, "out.csv", 8000, true, SignalFiling::Outcome::Refused},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out = (folder.Path() / c.out).string();
    // Several cases share out.csv, so the file of an earlier case is removed first; otherwise the
    // existence check below would see it.
    std::filesystem::remove(out);
    DesignOrder asked = order;
    asked.output.align = c.evenAlign;
    MadeDesign made;
    made.plan = c.evenAlign
                    ? PlanDesign({FilterKind::LowPass, 8000, 1500, 0, 400, 30}, EvenCount::Keep)
                    : PlanDesign(order.request);
    ASSERT_TRUE(made.plan);
    // The refusal depends on an even count, so the test first makes sure that this request,
    // planned with EvenCount::Keep, really produced one.
    if (c.evenAlign) ASSERT_EQ(made.plan->count % 2, 0);
    // The rate is changed only after planning, so Fs = 0 leaves the design valid and touches only
    // the writing: FLAC needs a rate, and the text input has none to give.
    asked.request.Fs = c.fs;
    const SignalFiling filing = WriteFilteredSignal(asked, made, c.in, out, ".");
    EXPECT_EQ(filing.outcome, c.outcome) << filing.error;
    EXPECT_EQ(std::filesystem::exists(out), c.outcome == SignalFiling::Outcome::Done);
    if (c.outcome == SignalFiling::Outcome::Unreadable) {
      // Both unreadable inputs end with the same outcome; content separates the bad row from the
      // file that is not there.
      EXPECT_EQ(filing.content, c.in == bad);
      EXPECT_FALSE(filing.error.empty());
    }
    // There is one clipping count for each of the two columns of the input.
    if (filing.Ok()) EXPECT_EQ(filing.clipped.size(), 2u);
  }
  // The view of the same signal, at the request's rate for text.
  MadeDesign made;
  made.plan = PlanDesign(order.request);
  const SignalLooked looked = ViewFilteredSignal(order, made, good);
  ASSERT_TRUE(looked.filing.Ok());
  ASSERT_TRUE(looked.view);
  EXPECT_EQ(looked.view->frames, 2);
  EXPECT_EQ(looked.view->sampleRate, 8000);
}

}  // namespace
}  // namespace korvena

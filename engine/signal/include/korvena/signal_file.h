// Signals in files, read and written a block of frames at a time through the
// program's one reader and one writer (korvena/file_input.h,
// korvena/file_output.h), so that a file of any length is filtered in
// bounded memory and a file written is replaced only once all of it is on
// disk.
//
// Text (.csv, .txt): one frame a row, its channels in columns separated by
// ",", ";" or white space, numbers with a decimal point; a first row that is
// not all numbers is a header naming the columns. Audio (WAV, FLAC, AIFF,
// OGG/Vorbis and whatever else libsndfile reads, told by the content):
// samples as libsndfile's normalised doubles, a b-bit PCM sample v as
// v / 2^(b-1). Audio is written as b-bit PCM round(y * 2^(b-1)), halves to
// even, saturated (the samples that did not fit are counted), or as floats
// or doubles, never clipped.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "korvena/progress.h"

namespace korvena {

// How samples are stored, from the coarsest to the finest.
enum class SampleType : std::uint8_t { Pcm8, Pcm16, Pcm24, Pcm32, Float, Double };

// The kinds of file a signal is written to, by their extension.
enum class SignalContainer : std::uint8_t { Text, Wav, Flac, Aiff, Ogg };

struct SignalInfo {
  std::int32_t channels = 0;
  std::int32_t sampleRate = 0;  // Hz; 0 where the file states none (text)
  std::int64_t frames = -1;     // -1 where not known before the end (text)
  // The samples' own type; empty for text (numbers as written) and for a
  // lossy coding such as Vorbis, decoded to floats.
  std::optional<SampleType> type;
  bool text = false;
  bool lossy = false;
  std::vector<std::string> header;  // a text file's column names, when it has them
  char separator = ',';             // a text file's columns' separator: ',', ';' or ' '
};

class SignalReader {
 public:
  virtual ~SignalReader() = default;
  const SignalInfo& Info() const { return info_; }
  // Reads up to frames frames, interleaved, into samples (room for frames *
  // channels): how many, 0 at the end, -1 when the file cannot be read on
  // (Error() says why, Stopped() whether a stop was asked).
  virtual std::int64_t Read(double* samples, std::int64_t frames) = 0;
  // How far through the file the reading is, 0 to 1.
  virtual double Fraction() const = 0;
  const std::string& Error() const { return error_; }
  // Whether the error is the file's content (a row that is no numbers), in
  // the user's words, rather than the system's reason.
  bool ContentError() const { return content_; }
  virtual bool Stopped() const = 0;

 protected:
  SignalInfo info_;
  std::string error_;
  bool content_ = false;
};

struct SignalOpened {
  std::unique_ptr<SignalReader> reader;
  std::string error;     // why not, when no reader
  bool content = false;  // the error is the file's content, in the user's words
};

// Opens path as text by its extension (.csv or .txt, any case), anything
// else through libsndfile by its content; stop may end the reading at any
// wait. A text file's header and its first row are read at once, and a
// file with no sample is refused.
SignalOpened OpenSignal(const std::string& path, ProgressPart stop = {});

// The container an output's extension names (.wav, .flac, .aiff or .aif,
// .ogg, .csv or .txt, any case); empty for any other.
std::optional<SignalContainer> ContainerOf(std::string_view path);

// How an output stores its samples: text; or the input's sample type where
// the container takes it, else the nearest it takes (WAV and AIFF every type
// but Ogg's, FLAC PCM of 8 to 24 bits, Ogg Vorbis); text and lossy input as
// doubles (WAV, AIFF), 24-bit PCM (FLAC).
struct SignalEncoding {
  SignalContainer container = SignalContainer::Text;
  std::optional<SampleType> type;  // empty for text and Vorbis
};
SignalEncoding EncodingFor(SignalContainer container, const SignalInfo& input);

// "WAV, 16-bit PCM", "FLAC, 24-bit PCM", "Ogg Vorbis", "text".
std::string EncodingName(const SignalEncoding& encoding);

class SignalWriter {
 public:
  virtual ~SignalWriter() = default;
  // Writes frames frames, interleaved; false once a write failed or a stop
  // was asked.
  virtual bool Write(const double* samples, std::int64_t frames) = 0;
  // Ends the file; true only once every byte is on disk under its name.
  virtual bool Commit() = 0;
  // The samples of each channel that did not fit the PCM word and were
  // saturated; all 0 for the other types.
  const std::vector<std::int64_t>& Clipped() const { return clipped_; }
  const std::string& Error() const { return error_; }
  virtual bool Stopped() const = 0;

 protected:
  std::vector<std::int64_t> clipped_;
  std::string error_;
};

// What a written signal is made of besides its samples.
struct SignalLayout {
  std::int32_t channels = 1;
  std::int32_t sampleRate = 0;         // Hz, for audio: at least 1
  std::vector<std::string> header;     // text: the first row, when not empty
  char separator = ',';                // text: between columns
  std::string decimalSeparator = ".";  // text: in the numbers
};

struct SignalOutput {
  std::unique_ptr<SignalWriter> writer;
  std::string error;  // why not, when no writer
};

// Opens path for a signal of layout in encoding, through the one writer:
// text with 17 significant digits and the layout's separators (";" between
// columns where the decimal separator is ","), or audio through libsndfile,
// which wants a file it can go back in (not a pipe). stop may end it.
SignalOutput OpenSignalOutput(const std::string& path, const SignalEncoding& encoding,
                              const SignalLayout& layout, ProgressPart stop = {});

}  // namespace korvena

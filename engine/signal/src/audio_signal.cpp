// Signals as audio, through libsndfile's virtual I/O on the program's own
// reader and writer.
//
// References:
//   [sndfile] libsndfile's API (sndfile.h, "sf_open_virtual"): read, write,
//             seek, tell and the file's length as callbacks; doubles read
//             from PCM normalised by 2^(b-1); ints written at full scale,
//             the top b bits kept.
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "signal_parts.h"

namespace korvena::detail {
namespace {

// The blocks of frames converted at a time.
constexpr std::int64_t kBlockFrames = 4096;

// The mask drops the container and byte order, so 16-bit WAV and 16-bit AIFF give the same type. A
// coding without a SampleType of its own goes to one that holds it: 20-bit ALAC becomes Pcm24.
std::optional<SampleType> TypeOf(int format) {
  switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_DPCM_8: return SampleType::Pcm8;
    case SF_FORMAT_PCM_24:
    case SF_FORMAT_ALAC_20:
    case SF_FORMAT_ALAC_24:
    case SF_FORMAT_DWVW_24: return SampleType::Pcm24;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_ALAC_32: return SampleType::Pcm32;
    case SF_FORMAT_FLOAT: return SampleType::Float;
    case SF_FORMAT_DOUBLE: return SampleType::Double;
    case SF_FORMAT_VORBIS:
    case SF_FORMAT_OPUS:
#ifdef SF_FORMAT_MPEG_LAYER_III
    case SF_FORMAT_MPEG_LAYER_I:
    case SF_FORMAT_MPEG_LAYER_II:
    case SF_FORMAT_MPEG_LAYER_III:
#endif
      return std::nullopt;  // lossy: decoded to floats
    default:
      // 16-bit PCM, and the codings of 16 bits or fewer (A-law, mu-law,
      // the ADPCMs, GSM, ...).
      return SampleType::Pcm16;
  }
}

// Codings such as A-law and ADPCM lose detail too but do not count here, in step with TypeOf,
// which gives them Pcm16.
bool Lossy(int format) {
  const int sub = format & SF_FORMAT_SUBMASK;
  return sub == SF_FORMAT_VORBIS || sub == SF_FORMAT_OPUS
#ifdef SF_FORMAT_MPEG_LAYER_III
         || sub == SF_FORMAT_MPEG_LAYER_I || sub == SF_FORMAT_MPEG_LAYER_II ||
         sub == SF_FORMAT_MPEG_LAYER_III
#endif
      ;
}

// The reader's callbacks.
sf_count_t InputLength(void* data) { return static_cast<FileInput*>(data)->Size(); }
sf_count_t InputSeek(sf_count_t offset, int whence, void* data) {
  return static_cast<FileInput*>(data)->Seek(offset, whence);
}
sf_count_t InputRead(void* buffer, sf_count_t count, void* data) {
  // libsndfile takes a short count as the end: read on until count or the end.
  auto* file = static_cast<FileInput*>(data);
  sf_count_t done = 0;
  while (done < count) {
    const std::int64_t got = file->Read(static_cast<char*>(buffer) + done, count - done);
    // The callback has no way to report a failure, so it ends the loop just as the end of the file
    // does. AudioReader tells the two apart afterwards by asking the file for its error.
    if (got <= 0) break;
    done += got;
  }
  return done;
}
// Fills the write slot of a stream opened for reading only.
sf_count_t NoWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t InputTell(void* data) { return static_cast<FileInput*>(data)->Position(); }

// The writer's.
sf_count_t OutputLength(void* data) { return static_cast<FileWriter*>(data)->Size(); }
// FileWriter seeks from the start of the file, so the offset is first added to the base that
// whence names: -8 from SEEK_END in a file of 108 bytes goes to 100.
sf_count_t OutputSeek(sf_count_t offset, int whence, void* data) {
  auto* file = static_cast<FileWriter*>(data);
  const std::int64_t base = whence == SEEK_CUR   ? file->Position()
                            : whence == SEEK_END ? file->Size()
                                                 : 0;
  return file->Seek(base + offset) ? file->Position() : -1;
}
sf_count_t NoRead(void*, sf_count_t, void*) { return 0; }
sf_count_t OutputWrite(const void* buffer, sf_count_t count, void* data) {
  const bool written = static_cast<FileWriter*>(data)->Write(
      std::string_view(static_cast<const char*>(buffer), static_cast<std::size_t>(count)));
  // All or nothing: a count of 0 tells libsndfile that the write failed, and the reason stays with
  // the FileWriter.
  return written ? count : 0;
}
sf_count_t OutputTell(void* data) { return static_cast<FileWriter*>(data)->Position(); }

// The libsndfile handle keeps a raw pointer to file_ for its callbacks, so the file must outlive
// it; the destructor closes the handle before the members go. A copy would close the same handle
// twice.
class AudioReader final : public SignalReader {
 public:
  explicit AudioReader(std::unique_ptr<FileInput> file) : file_(std::move(file)) {}
  ~AudioReader() override {
    if (sound_ != nullptr) sf_close(sound_);
  }
  AudioReader(const AudioReader&) = delete;
  AudioReader& operator=(const AudioReader&) = delete;

  // To be called once, before any Read. On false, error_ holds the reason and the reader is not to
  // be used.
  bool Start() {
    SF_VIRTUAL_IO io{InputLength, InputSeek, InputRead, NoWrite, InputTell};
    // libsndfile expects the format zeroed when it is to recognise the file by itself.
    SF_INFO format{};
    sound_ = sf_open_virtual(&io, SFM_READ, &format, file_.get());
    if (sound_ == nullptr) {
      // libsndfile's reason, or the system's.
      error_ = file_->Error() != 0 ? file_->Failure() : std::string(sf_strerror(nullptr));
      return false;
    }
    info_.channels = format.channels;
    info_.sampleRate = format.samplerate;
    info_.frames = format.frames;
    info_.type = TypeOf(format.format);
    info_.lossy = Lossy(format.format);
    if (format.frames == 0) {
      content_ = true;
      error_ = "Fajl nema nijednog uzorka.";
      return false;
    }
    return true;
  }

  std::int64_t Read(double* samples, std::int64_t frames) override {
    const sf_count_t got = sf_readf_double(sound_, samples, frames);
    read_ += got;
    // A count of 0 is either the end or a failure, and only the errors of the file and the handle
    // tell which. When some frames were got they are returned first, and errors are looked for at
    // a later call that gets none.
    if (got == 0 && (file_->Error() != 0 || sf_error(sound_) != SF_ERR_NO_ERROR)) {
      error_ = file_->Error() != 0 ? file_->Failure() : std::string(sf_strerror(sound_));
      return -1;
    }
    return got;
  }

  double Fraction() const override {
    return info_.frames > 0 ? static_cast<double>(read_) / static_cast<double>(info_.frames) : 0;
  }
  bool Stopped() const override { return file_->Stopped(); }

 private:
  std::unique_ptr<FileInput> file_;
  SNDFILE* sound_ = nullptr;
  std::int64_t read_ = 0;
};

// 0 stands for samples that are not integer PCM, which AudioWriter::Write hands over as doubles.
int BitsOf(SampleType type) {
  switch (type) {
    case SampleType::Pcm8: return 8;
    case SampleType::Pcm16: return 16;
    case SampleType::Pcm24: return 24;
    case SampleType::Pcm32: return 32;
    case SampleType::Float:
    case SampleType::Double: return 0;
  }
  return 0;
}

// Ogg takes Vorbis whatever the type says; for the others an empty type means doubles. A pair the
// container cannot take, such as FLAC with doubles, is still composed here and turned down by
// sf_format_check in AudioWriter.
int FormatOf(const SignalEncoding& encoding) {
  int major = SF_FORMAT_WAV;
  switch (encoding.container) {
    case SignalContainer::Wav: major = SF_FORMAT_WAV; break;
    case SignalContainer::Flac: major = SF_FORMAT_FLAC; break;
    case SignalContainer::Aiff: major = SF_FORMAT_AIFF; break;
    case SignalContainer::Ogg: return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    case SignalContainer::Text: break;
  }
  switch (encoding.type.value_or(SampleType::Double)) {
    case SampleType::Pcm8:
      // WAV keeps 8-bit samples unsigned, AIFF and FLAC signed. Write gives signed integers in
      // both cases, and libsndfile converts them.
      return major |
             (encoding.container == SignalContainer::Wav ? SF_FORMAT_PCM_U8 : SF_FORMAT_PCM_S8);
    case SampleType::Pcm16: return major | SF_FORMAT_PCM_16;
    case SampleType::Pcm24: return major | SF_FORMAT_PCM_24;
    case SampleType::Pcm32: return major | SF_FORMAT_PCM_32;
    case SampleType::Float: return major | SF_FORMAT_FLOAT;
    case SampleType::Double: return major | SF_FORMAT_DOUBLE;
  }
  return major;
}

class AudioWriter final : public SignalWriter {
 public:
  // A failure leaves sound_ null and the reason in error_; Opened must be asked before the writer
  // is handed out.
  AudioWriter(std::unique_ptr<FileWriter> file, const SignalEncoding& encoding,
              const SignalLayout& layout)
      : file_(std::move(file)),
        bits_(encoding.type ? BitsOf(*encoding.type) : 0),
        channels_(std::max(layout.channels, 1)) {
    clipped_.assign(static_cast<std::size_t>(channels_), 0);
    SF_VIRTUAL_IO io{OutputLength, OutputSeek, NoRead, OutputWrite, OutputTell};
    SF_INFO format{};
    format.channels = channels_;
    format.samplerate = layout.sampleRate;
    format.format = FormatOf(encoding);
    if (sf_format_check(&format) == 0) {
      error_ = "libsndfile does not write this format";
      return;
    }
    sound_ = sf_open_virtual(&io, SFM_WRITE, &format, file_.get());
    if (sound_ == nullptr) error_ = Reason(nullptr);
  }
  ~AudioWriter() override {
    if (sound_ != nullptr) sf_close(sound_);
  }
  AudioWriter(const AudioWriter&) = delete;
  AudioWriter& operator=(const AudioWriter&) = delete;

  bool Opened() const { return sound_ != nullptr; }

  bool Write(const double* samples, std::int64_t frames) override {
    if (sound_ == nullptr) return false;
    if (bits_ == 0) return Check(sf_writef_double(sound_, samples, frames) == frames);
    // b-bit PCM: round(y * 2^(b-1)), halves to even, saturated; as ints at
    // full scale, the top b bits of which libsndfile keeps [sndfile].
    const double top = std::ldexp(1.0, bits_ - 1);
    // The shift that brings a b-bit word to the top of an int: 16 for 16-bit PCM, 0 for 32-bit.
    const int up = 32 - bits_;
    const auto channels = static_cast<std::size_t>(channels_);
    // Converting in blocks keeps block_ small however much is passed: 10000 frames go as 4096,
    // 4096 and 1808.
    for (std::int64_t done = 0; done < frames; done += kBlockFrames) {
      const std::int64_t count = std::min(kBlockFrames, frames - done);
      block_.resize(static_cast<std::size_t>(count) * channels);
      for (std::size_t i = 0; i < block_.size(); ++i) {
        double value = std::nearbyint(samples[static_cast<std::size_t>(done) * channels + i] * top);
        // NaN passes both comparisons below as false and would reach the integer conversion, which
        // is undefined for it. It becomes silence and is not counted as clipped.
        if (std::isnan(value)) value = 0;
        // The limits are tested after rounding. At 16 bits top is 32768: 1.0 gives 32768, is
        // counted and becomes 32767, while -1.0 gives -32768 and fits.
        if (value > top - 1 || value < -top) {
          ++clipped_[i % channels];
          value = std::clamp(value, -top, top - 1);
        }
        // Shifted as an unsigned word, so that negative values keep their bit pattern: at 16 bits,
        // 0.5 is 16384 and is stored as 1073741824, and -1 as -65536.
        block_[i] =
            static_cast<int>(static_cast<std::uint32_t>(static_cast<std::int32_t>(value)) << up);
      }
      if (!Check(sf_writef_int(sound_, block_.data(), count) == count)) return false;
    }
    return true;
  }

  bool Commit() override {
    if (sound_ == nullptr) return false;
    // Closing comes before the file's own commit because libsndfile may still write through the
    // callbacks, to finish the header for instance. The exchange leaves sound_ null, so the
    // destructor does not close it again and a later Write or Commit returns false.
    const int closed = sf_close(std::exchange(sound_, nullptr));
    if (closed != 0 || file_->Error() != 0) {
      // The handle is gone by now, so the text is looked up from the number sf_close returned.
      error_ = file_->Error() != 0 ? file_->Failure() : std::string(sf_error_number(closed));
      return false;
    }
    if (!file_->Commit()) {
      error_ = file_->Failure();
      return false;
    }
    return true;
  }
  bool Stopped() const override { return file_->Stopped(); }

 private:
  std::string Reason(SNDFILE* sound) const {
    return file_->Error() != 0 ? file_->Failure() : std::string(sf_strerror(sound));
  }
  // Keeps the first error, so that later failures do not hide the cause.
  bool Check(bool written) {
    if (!written && error_.empty()) error_ = Reason(sound_);
    return written;
  }

  std::unique_ptr<FileWriter> file_;
  int bits_;  // of PCM; 0 for floats, doubles and Vorbis
  std::int32_t channels_;
  SNDFILE* sound_ = nullptr;
  std::vector<int> block_;
};

}  // namespace

SignalOpened OpenAudioSignal(std::unique_ptr<FileInput> file) {
  auto reader = std::make_unique<AudioReader>(std::move(file));
  // The error is copied out of the reader before the return destroys it, and the file with it.
  if (!reader->Start()) return {nullptr, reader->Error(), reader->ContentError()};
  return {std::move(reader), {}, false};
}

SignalOutput OpenAudioOutput(std::unique_ptr<FileWriter> file, const SignalEncoding& encoding,
                             const SignalLayout& layout) {
  // Asked before the file is moved into the writer, since libsndfile goes back to complete headers
  // once the length is known.
  if (!file->Seekable()) {
    return {nullptr, "audio is written to a file, not to a pipe or a device"};
  }
  auto writer = std::make_unique<AudioWriter>(std::move(file), encoding, layout);
  if (!writer->Opened()) return {nullptr, writer->Error()};
  return {std::move(writer), {}};
}

}  // namespace korvena::detail

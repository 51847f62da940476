/*
 * Picks a signal file's container from its path and hands the opened file to the text or audio
 * code. EncodingFor turns a container and the input's sample type into the encoding that
 * OpenSignalOutput takes and EncodingName puts into words. Both openers open the file first, give
 * a null pointer and a message on failure or a stop, and otherwise move the file on to a detail
 * function. No state is kept between calls.
 */
#include "korvena/signal_file.h"

#include <algorithm>
#include <utility>

#include "signal_parts.h"

namespace korvena {
namespace {

// The extension of path, in lower case, without the dot.
std::string Extension(std::string_view path) {
  // A dot in a directory's name must not count: "run.1/data" has no extension.
  const std::size_t slash = path.find_last_of('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.find_last_of('.');
  // A name's leading dot starts no extension: ".csv" has none, while "a.tar.gz" gives "gz".
  if (dot == std::string_view::npos || dot == 0) return {};
  std::string extension(name.substr(dot + 1));
  for (char& c : extension) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return extension;
}

// The containers by extension.
constexpr struct {
  std::string_view extension;
  SignalContainer container;
} kExtensions[] = {
    {"csv", SignalContainer::Text},  {"txt", SignalContainer::Text},
    {"wav", SignalContainer::Wav},   {"flac", SignalContainer::Flac},
    {"aiff", SignalContainer::Aiff}, {"aif", SignalContainer::Aiff},
    {"ogg", SignalContainer::Ogg},
};

}  // namespace

std::optional<SignalContainer> ContainerOf(std::string_view path) {
  const std::string extension = Extension(path);
  for (const auto& row : kExtensions) {
    if (row.extension == extension) return row.container;
  }
  return std::nullopt;
}

SignalOpened OpenSignal(const std::string& path, ProgressPart stop) {
  auto file = std::make_unique<FileInput>(stop);
  if (!file->Open(path)) return {nullptr, file->Stopped() ? "stopped" : file->Failure(), false};
  // An unknown extension gives nullopt, which differs from Text, so such a file goes to the audio
  // reader.
  if (ContainerOf(path) == SignalContainer::Text) return detail::OpenTextSignal(std::move(file));
  return detail::OpenAudioSignal(std::move(file));
}

// std::min goes by the order of the enumerators, so SampleType must list the types finer than
// Pcm24 after it: for FLAC, Double becomes Pcm24 and Pcm16 stays.
SignalEncoding EncodingFor(SignalContainer container, const SignalInfo& input) {
  SignalEncoding encoding{container, std::nullopt};
  if (container == SignalContainer::Text || container == SignalContainer::Ogg) return encoding;
  // Text and lossy input hold doubles, or floats decoded.
  const SampleType type = input.type.value_or(SampleType::Double);
  // FLAC takes PCM of 8 to 24 bits: finer input takes its finest.
  encoding.type = container == SignalContainer::Flac ? std::min(type, SampleType::Pcm24) : type;
  return encoding;
}

std::string EncodingName(const SignalEncoding& encoding) {
  std::string name;
  switch (encoding.container) {
    case SignalContainer::Text: return "text";
    case SignalContainer::Ogg: return "Ogg Vorbis";
    case SignalContainer::Wav: name = "WAV"; break;
    case SignalContainer::Flac: name = "FLAC"; break;
    case SignalContainer::Aiff: name = "AIFF"; break;
  }
  // A missing type reads as Double, as in EncodingFor: Wav without one gives "WAV, 64-bit float".
  switch (encoding.type.value_or(SampleType::Double)) {
    case SampleType::Pcm8: return name + ", 8-bit PCM";
    case SampleType::Pcm16: return name + ", 16-bit PCM";
    case SampleType::Pcm24: return name + ", 24-bit PCM";
    case SampleType::Pcm32: return name + ", 32-bit PCM";
    case SampleType::Float: return name + ", 32-bit float";
    case SampleType::Double: return name + ", 64-bit float";
  }
  return name;
}

SignalOutput OpenSignalOutput(const std::string& path, const SignalEncoding& encoding,
                              const SignalLayout& layout, ProgressPart stop) {
  auto file = std::make_unique<FileWriter>(path, stop);
  if (!file->Open()) return {nullptr, file->Stopped() ? "stopped" : file->Failure()};
  if (encoding.container == SignalContainer::Text) {
    return detail::OpenTextOutput(std::move(file), layout);
  }
  return detail::OpenAudioOutput(std::move(file), encoding, layout);
}

}  // namespace korvena

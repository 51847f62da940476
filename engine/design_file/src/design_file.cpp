// The design file read back: JSON by nlohmann-json, every field checked with
// its path, the design checked against the redesign of its request.
#include "korvena/design_file.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "korvena/checks.h"

namespace korvena {
namespace {

using Json = nlohmann::json;

// Why a file is refused; thrown within this file only, and caught by
// ReadDesignFile.
struct Refused {
  std::string message;
};

std::string Quoted(std::string_view text) {
  std::string quoted(1, '"');
  quoted.append(text).push_back('"');
  return quoted;
}

// A double that reads back as itself: 17 significant digits.
std::string Double17(double value) {
  char text[32];
  return {text, std::to_chars(text, text + sizeof text, value, std::chars_format::general, 17).ptr};
}

// A stop request seen while reading; thrown and caught as Refused is.
struct Stopped {};

[[noreturn]] void Refuse(std::string message) { throw Refused{std::move(message)}; }

// The shares of progress: the parse, then the check of the taps.
constexpr double kParsedShare = 0.8;
// The parse reports and looks for a stop request every this many bytes, some
// microseconds of parsing.
constexpr std::ptrdiff_t kBytesPerLook = std::ptrdiff_t{1} << 16;
// The check of the taps, every this many taps.
constexpr std::int32_t kTapsPerLook = 4096;

// The text as the parser reads it, byte by byte: every kBytesPerLook bytes
// it moves progress and throws Stopped when a stop is asked for, even within
// a long string.
class WatchedText {
 public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  WatchedText() = default;
  WatchedText(std::string_view text, const char* at, const ProgressPart* progress)
      : begin_(text.data()),
        size_(static_cast<double>(text.size())),
        at_(at),
        progress_(progress) {}

  reference operator*() const { return *at_; }
  WatchedText& operator++() {
    ++at_;
    if ((at_ - begin_) % kBytesPerLook == 0) {
      if (progress_->StopRequested()) throw Stopped{};
      progress_->Set(kParsedShare * static_cast<double>(at_ - begin_) / size_);
    }
    return *this;
  }
  WatchedText operator++(int) {
    WatchedText before = *this;
    ++*this;
    return before;
  }
  friend bool operator==(const WatchedText& a, const WatchedText& b) { return a.at_ == b.at_; }

 private:
  const char* begin_ = nullptr;
  double size_ = 1;
  const char* at_ = nullptr;
  const ProgressPart* progress_ = nullptr;
};

// The keys of the objects the parser is in, and the place within each
// object and array, to refuse a key given twice by its path.
class KeyWatch {
 public:
  bool operator()(int /*depth*/, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
    using Event = nlohmann::json::parse_event_t;
    switch (event) {
      case Event::object_start: levels_.push_back({true, {}, {}, 0}); break;
      case Event::array_start: levels_.push_back({false, {}, {}, 0}); break;
      case Event::key: {
        Level& level = levels_.back();
        level.key = parsed.get<std::string>();
        if (!level.keys.insert(level.key).second) {
          Refuse("Polje \"" + PathHere() + "\" je zapisano više puta.");
        }
        break;
      }
      case Event::object_end:
      case Event::array_end:
        levels_.pop_back();
        Counted();
        break;
      case Event::value: Counted(); break;
    }
    return true;
  }

 private:
  struct Level {
    bool object = true;
    std::set<std::string> keys;  // an object's keys so far
    std::string key;             // an object's last key
    std::size_t index = 0;       // an array's next element
  };

  // One more element of the array the parser is in.
  void Counted() {
    if (!levels_.empty() && !levels_.back().object) ++levels_.back().index;
  }

  // "design.taps[3].x": the path of the key just read.
  std::string PathHere() const {
    std::string path;
    for (const Level& level : levels_) {
      if (level.object) {
        if (!path.empty()) path += '.';
        path += level.key;
      } else {
        path += '[';
        path += std::to_string(level.index);
        path += ']';
      }
    }
    return path;
  }

  std::vector<Level> levels_;
};

[[noreturn]] void Mistyped(std::string_view path, std::string_view what) {
  Refuse("Polje " + Quoted(path) + " mora biti " + std::string(what) + ".");
}

std::string Path(std::string_view parent, std::string_view key) {
  return parent.empty() ? std::string(key) : std::string(parent) + "." + std::string(key);
}

// The member key of object, whose path is parent; refused when missing.
const Json& Member(const Json& object, std::string_view parent, std::string_view key) {
  const auto found = object.find(key);
  if (found == object.end()) Refuse("Nedostaje polje " + Quoted(Path(parent, key)) + ".");
  return *found;
}

// The member key of object, or null when it is missing or null.
const Json* Optional(const Json& object, std::string_view key) {
  const auto found = object.find(key);
  return found == object.end() || found->is_null() ? nullptr : &*found;
}

const Json& Object(const Json& object, std::string_view parent, std::string_view key) {
  const Json& value = Member(object, parent, key);
  if (!value.is_object()) Mistyped(Path(parent, key), "objekat");
  return value;
}

std::int32_t Int32(const Json& value, std::string_view path) {
  if (!value.is_number_integer()) Mistyped(path, "cijeli broj");
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
      Mistyped(path, "cijeli broj od -2147483648 do 2147483647");
    }
    return static_cast<std::int32_t>(number);
  }
  const auto number = value.get<std::int64_t>();
  if (number < std::numeric_limits<std::int32_t>::min() ||
      number > std::numeric_limits<std::int32_t>::max()) {
    Mistyped(path, "cijeli broj od -2147483648 do 2147483647");
  }
  return static_cast<std::int32_t>(number);
}

std::int32_t Int32(const Json& object, std::string_view parent, std::string_view key) {
  return Int32(Member(object, parent, key), Path(parent, key));
}

double Number(const Json& value, std::string_view path) {
  if (!value.is_number()) Mistyped(path, "broj");
  return value.get<double>();
}

std::string Text(const Json& object, std::string_view parent, std::string_view key) {
  const Json& value = Member(object, parent, key);
  if (!value.is_string()) Mistyped(Path(parent, key), "tekst");
  return value.get<std::string>();
}

bool Flag(const Json& object, std::string_view parent, std::string_view key) {
  const Json& value = Member(object, parent, key);
  if (!value.is_boolean()) Mistyped(Path(parent, key), "true ili false");
  return value.get<bool>();
}

// A Kaiser shape within 0..kMaxKaiserBeta.
double Shape(const Json& value, std::string_view path) {
  const double beta = Number(value, path);
  if (!(beta >= 0 && beta <= kMaxKaiserBeta)) {
    Refuse("Polje " + Quoted(path) + " mora biti između 0 i " + Double17(kMaxKaiserBeta) + ".");
  }
  return beta;
}

DesignRequest ReadRequest(const Json& root) {
  const Json& fields = Object(root, "", "request");
  DesignRequest request;
  const std::string kind = Text(fields, "request", "kind");
  const auto named = FilterKindNamed(kind);
  if (!named) Refuse("Polje \"request.kind\" mora biti jedno od: lp, hp, bp, bs.");
  request.Kind = *named;
  request.Fs = Int32(fields, "request", "fs_hz");
  request.F1 = Int32(fields, "request", "f1_hz");
  if (IsBandKind(request.Kind)) request.F2 = Int32(fields, "request", "f2_hz");
  request.Df = Int32(fields, "request", "df_hz");
  request.Attenuation = Int32(fields, "request", "attenuation_db");
  if (request.Attenuation < kMinAttenuationDb || request.Attenuation > kMaxKaiserAttenuationDb) {
    Refuse("Polje \"request.attenuation_db\" mora biti između " +
           std::to_string(kMinAttenuationDb) + " i " + std::to_string(kMaxKaiserAttenuationDb) +
           " dB.");
  }
  const auto messages =
      ValidateInputs(request.Kind, request.F1, request.F2, request.Df, request.Fs);
  if (!messages.empty()) {
    std::string all;
    for (const std::string_view message : messages) {
      if (!all.empty()) all += '\n';
      all += message;
    }
    Refuse(all);
  }
  return request;
}

DesignOptions ReadOptions(const Json& root) {
  const Json& fields = Object(root, "", "options");
  DesignOptions options;
  const std::string length = Text(fields, "options", "length");
  if (length == ParityName(EvenCount::Keep)) {
    options.parity = EvenCount::Keep;
  } else if (length != ParityName(EvenCount::RaiseToOdd)) {
    Refuse("Polje \"options.length\" mora biti \"odd\" ili \"keep-even\".");
  }
  const std::string window = Text(fields, "options", "window");
  if (window != "auto") {
    options.window = WindowNamed(window);
    if (!options.window) {
      Refuse(
          "Polje \"options.window\" mora biti jedno od: auto, rectangular, hanning, hamming, "
          "blackman, kaiser.");
    }
  }
  if (const Json* beta = Optional(fields, "beta")) {
    options.beta = Shape(*beta, "options.beta");
    if (options.window != WindowKind::AdjustableKaiser) {
      Refuse("Polje \"options.beta\" vrijedi samo uz \"options.window\": \"kaiser\".");
    }
  }
  if (const Json* word = Optional(fields, "word")) {
    if (!word->is_object()) Mistyped("options.word", "objekat ili null");
    IntegerWord integers;
    integers.bits = Int32(*word, "options.word", "bits");
    if (integers.bits < kMinWordBits || integers.bits > kMaxWordBits) {
      Refuse("Polje \"options.word.bits\" mora biti između " + std::to_string(kMinWordBits) +
             " i " + std::to_string(kMaxWordBits) + ".");
    }
    const std::string scaling = Text(*word, "options.word", "scaling");
    if (scaling == ScalingName(Scaling::None)) {
      integers.scaling = Scaling::None;
    } else if (scaling == ScalingName(Scaling::Pow2)) {
      integers.scaling = Scaling::Pow2;
    } else {
      Refuse("Polje \"options.word.scaling\" mora biti \"none\" ili \"pow2\".");
    }
    options.integers = integers;
  }
  options.shortest = Flag(fields, "options", "shortest");
  if (options.parity == EvenCount::Keep && (options.window || options.shortest)) {
    Refuse(
        "Polje \"options.length\": \"keep-even\" vrijedi samo uz \"options.window\": \"auto\" i "
        "\"options.shortest\": false.");
  }
  return options;
}

// "hamming", or "kaiser, beta = 5.6533" for the adjustable Kaiser window.
std::string Described(WindowKind window, double beta) {
  std::string text = Quoted(WindowName(window));
  if (window == WindowKind::AdjustableKaiser) text += ", beta = " + Double17(beta);
  return text;
}

[[noreturn]] void Mismatch(std::string_view what, std::string_view field) {
  Refuse("Dizajn ne odgovara zahtjevu i opcijama: " + std::string(what) + " (" +
         std::string(field) + ").");
}

// The plan the file's "design" object states, checked against what the request and the
// options give.
DesignPlan ReadPlan(const Json& root, const DesignRequest& request, const DesignOptions& options) {
  const Json& fields = Object(root, "", "design");
  const std::string name = Text(fields, "design", "window");
  const Json* betaField = Optional(fields, "beta");
  std::optional<WindowKind> window;
  for (std::size_t i = 0; i < kWindows.size(); ++i) {
    if (name == kWindows[i].name) window = static_cast<WindowKind>(i);
  }
  if (!window) {
    Refuse(
        "Polje \"design.window\" mora biti jedno od: rectangular, hanning, hamming, blackman, "
        "kaiser.");
  }
  double beta = 0;
  if (betaField != nullptr) {
    if (*window != WindowKind::Kaiser) {
      Refuse("Polje \"design.beta\" vrijedi samo uz \"design.window\": \"kaiser\".");
    }
    window = WindowKind::AdjustableKaiser;
    beta = Shape(*betaField, "design.beta");
  }
  const std::int32_t count = Int32(fields, "design", "count");
  if (count < 1) Refuse("Polje \"design.count\" mora biti najmanje 1.");
  if (count > kMaxDesignFileCount) {
    Refuse("Polje \"design.count\": " + std::to_string(count) + " koeficijenata je više od " +
           std::to_string(kMaxDesignFileCount) + ", koliko ih datoteka dizajna smije imati.");
  }

  if (!options.shortest) {
    const auto expected = PlanFor(request, options);
    if (!expected) Refuse("Broj koeficijenata zahtjeva ne staje u 32-bitni broj.");
    if (expected->count > kMaxDesignFileCount) {
      Refuse("Zahtjev daje " + std::to_string(expected->count) + " koeficijenata, više od " +
             std::to_string(kMaxDesignFileCount) + ", koliko ih datoteka dizajna smije imati.");
    }
    if (expected->window != *window || expected->beta != beta) {
      Mismatch("prozor je " + Described(*window, beta) + ", a treba biti " +
                   Described(expected->window, expected->beta),
               "design.window");
    }
    if (expected->count != count) {
      Mismatch(
          "N = " + std::to_string(count) + ", a treba biti N = " + std::to_string(expected->count),
          "design.count");
    }
    return *expected;
  }
  // The search's result: an odd N, the window named or, without one, the
  // adjustable Kaiser window or the table's from the one it chooses up.
  if (count % 2 == 0)
    Mismatch("najkraći dizajn ima neparan N, a ne " + std::to_string(count), "design.count");
  if (options.window ? *window != *options.window
                     : *window != WindowKind::AdjustableKaiser &&
                           *window < ChooseWindow(request.Attenuation)) {
    Mismatch("prozor " + Described(*window, beta) + " nije jedan od onih koje opcije dopuštaju",
             "design.window");
  }
  if (options.beta && *options.beta != beta) {
    Mismatch("beta = " + Double17(beta) + ", a opcije daju " + Double17(*options.beta),
             "design.beta");
  }
  const auto plan = PlanWith(request, *window, count, beta);
  if (!plan) Refuse("Zahtjev nema plana dizajna.");
  return *plan;
}

// The distance of two doubles in units in the last place; huge across signs
// or for NaN.
std::uint64_t UlpDistance(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::numeric_limits<std::uint64_t>::max();
  // Doubles in the order of their values map to integers in the same order.
  const auto ordered = [](double x) {
    const auto bits = std::bit_cast<std::int64_t>(x);
    return bits < 0 ? std::numeric_limits<std::int64_t>::min() - bits : bits;
  };
  const std::int64_t x = ordered(a);
  const std::int64_t y = ordered(b);
  return x > y ? static_cast<std::uint64_t>(x) - static_cast<std::uint64_t>(y)
               : static_cast<std::uint64_t>(y) - static_cast<std::uint64_t>(x);
}

// True when a stored tap is the designed one within rounding.
bool SameTap(double stored, double designed) {
  return UlpDistance(stored, designed) <= 2 ||
         std::fabs(stored - designed) <= 4e-16 * std::fabs(designed);
}

std::vector<double> ReadTaps(const Json& root, const DesignRequest& request, const DesignPlan& plan,
                             const ProgressPart& progress) {
  const Json& fields = root.at("design");
  const Json& list = Member(fields, "design", "taps");
  if (!list.is_array()) Mistyped("design.taps", "niz brojeva");
  if (list.size() != static_cast<std::size_t>(plan.count)) {
    Refuse("Polje \"design.taps\" ima " + std::to_string(list.size()) +
           " vrijednosti, a \"design.count\" je " + std::to_string(plan.count) + ".");
  }
  std::vector<double> taps;
  taps.reserve(list.size());
  const CoefficientGenerator coefficient(request.Kind, plan);
  for (std::int32_t k = 0; k < plan.count; ++k) {
    if (k % kTapsPerLook == 0) {
      if (progress.StopRequested()) throw Stopped{};
      progress.Set(kParsedShare + (1 - kParsedShare) * k / static_cast<double>(plan.count));
    }
    const std::string path = "design.taps[" + std::to_string(k) + "]";
    const double stored = Number(list[static_cast<std::size_t>(k)], path);
    const double designed = coefficient.At(k);
    if (!SameTap(stored, designed)) {
      Refuse("Koeficijent " + path + " nije koeficijent dizajna: zapisano je " + Double17(stored) +
             ", a dizajn daje " + Double17(designed) + ".");
    }
    taps.push_back(stored);
  }
  return taps;
}

DesignFile Read(std::string_view text, const ProgressPart& progress) {
  // The parser takes a NUL byte for the end of the text: the text is parsed up
  // to its first NUL, and the NUL refused after a whole value.
  const std::size_t nul = std::min(text.find('\0'), text.size());
  const std::string_view parsed = text.substr(0, nul);
  Json root;
  try {
    root = Json::parse(WatchedText(parsed, parsed.data(), &progress),
                       WatchedText(parsed, parsed.data() + parsed.size(), &progress), KeyWatch());
    if (nul < text.size()) {
      Refuse("Datoteka nije ispravan JSON (greška na bajtu " + std::to_string(nul + 1) + ").");
    }
  } catch (const Json::parse_error& error) {
    Refuse("Datoteka nije ispravan JSON (greška na bajtu " + std::to_string(error.byte) + ").");
  } catch (const Json::exception&) {
    Refuse("Datoteka nije ispravan JSON (broj izvan opsega).");
  }
  if (!root.is_object()) Refuse("Datoteka nije Korvena dizajn: nije JSON objekat.");
  const std::string format = Text(root, "", "format");
  if (format != kDesignFileFormat) {
    Refuse("Datoteka nije Korvena dizajn: polje \"format\" je " + Quoted(format) + ", a ne " +
           Quoted(kDesignFileFormat) + ".");
  }
  const std::int32_t version = Int32(root, "", "version");
  if (version > kDesignFileVersion) {
    Refuse("Datoteka je verzije " + std::to_string(version) + ", a ovaj program čita do verzije " +
           std::to_string(kDesignFileVersion) + ".");
  }
  if (version < 1) Refuse("Polje \"version\" mora biti najmanje 1.");
  DesignFile file;
  file.request = ReadRequest(root);
  file.options = ReadOptions(root);
  file.plan = ReadPlan(root, file.request, file.options);
  file.taps = ReadTaps(root, file.request, file.plan, progress);
  progress.Set(1);
  return file;
}

}  // namespace

DesignFileRead ReadDesignFile(std::string_view text, ProgressPart progress) {
  try {
    return {Read(text, progress), {}};
  } catch (const Refused& refused) {
    return {std::nullopt, refused.message};
  } catch (const Stopped&) {
    return {std::nullopt, {}, true};
  } catch (const std::bad_alloc&) {
    return {std::nullopt, "Datoteka je prevelika za memoriju."};
  }
}

}  // namespace korvena

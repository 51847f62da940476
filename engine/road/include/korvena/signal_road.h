// A signal file through a design the road made, the same for every front:
// korvena-report --filter, the window's "Probaj na signalu…" and the files
// it writes. From the design's filter (SignalFilterOf) and the file read a
// block at a time (korvena/signal_file.h) to the file written through the
// one writer, or to the view the window draws (korvena/signal_view.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "korvena/progress.h"
#include "korvena/road.h"
#include "korvena/signal_file.h"
#include "korvena/signal_view.h"

namespace korvena {

// What filtering a signal file said.
struct SignalFiling {
  enum class Outcome : std::uint8_t {
    Done,        // written, every byte on disk under its name; or the view made
    Refused,     // the design cannot filter it as asked (SignalRefusal): error
    Unreadable,  // the input cannot be read, or has a row that is no numbers: error
    NoFormat,    // the output's extension names no signal file
    NoRate,      // audio from a text signal, and no sampling frequency for it
    Unwritable,  // the output cannot be written: error, the system's reason
    Stopped,     // progress asked to stop: nothing written
  };
  Outcome outcome = Outcome::Done;
  std::string error;
  bool content = false;               // error is the input's content, in the user's words
  SignalInfo info;                    // the input's, once opened
  SignalEncoding encoding;            // the output's
  std::vector<std::int64_t> clipped;  // each channel's samples saturated to its PCM word
  bool Ok() const { return outcome == Outcome::Done; }
};

// The sampling frequency a signal of info is written and viewed at: its
// own, or for text, which states none, the request's.
std::int32_t SignalRate(const SignalInfo& info, const DesignRequest& request);

// Filters the signal in `in` through the design made for order into `out`:
// its format the extension's (ContainerOf) or encoding's, its samples the
// input's type or the nearest (EncodingFor), at SignalRate, text with the
// input's header and separator and its numbers in decimalSeparator; with
// input, the signal as read instead of the filter's output. The file is
// replaced only once all of it is written; a failure or a stop leaves it.
SignalFiling WriteFilteredSignal(const DesignOrder& order, const MadeDesign& made,
                                 const std::string& in, const std::string& out,
                                 const std::string& decimalSeparator, ProgressPart progress = {},
                                 std::optional<SignalEncoding> encoding = std::nullopt,
                                 bool input = false);

// The view of the signal in `in` filtered by the design made for order, at
// SignalRate: empty unless the filing is Done.
struct SignalLooked {
  SignalFiling filing;
  std::optional<SignalView> view;
};
SignalLooked ViewFilteredSignal(const DesignOrder& order, const MadeDesign& made,
                                const std::string& in, ProgressPart progress = {});

}  // namespace korvena

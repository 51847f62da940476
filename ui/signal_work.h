// The window's work on a signal file, all of it on the engine's one road
// (korvena/road.h) and through its signal reader and writer
// (korvena/signal_file.h): the view of the signal filtered by the design
// shown (korvena/signal_view.h), and the filtered signal, or the signal as
// read, written to a file. Each reads the file a block at a time and keeps
// nothing of its full length; each is for a worker, and stops when its
// progress asks.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "export_file.h"
#include "korvena/design.h"
#include "korvena/design_options.h"
#include "korvena/progress.h"
#include "korvena/road.h"
#include "korvena/signal_file.h"
#include "korvena/signal_view.h"

// What the road is asked for to filter a signal by the design of request by
// plan, made with options, in the form of the taps choice names: the
// doubles, or the integers of its word with samples of 16 bits in and out.
korvena::DesignOrder SignalOrder(const korvena::DesignRequest& request,
                                 const korvena::DesignPlan& plan,
                                 const korvena::DesignOptions& options, const WordChoice& choice);

// What filtering a signal for its view gave.
struct SignalLook {
  bool stopped = false;  // progress asked to stop: nothing else is set
  // Why there is no view, in the user's words: the road's refusal, or why
  // the file cannot be read, the file named.
  QString problem;
  std::optional<korvena::SignalView> view;  // at korvena::SignalRate
  korvena::SignalInfo info;                 // the file's, as it states it
};

// Filters the signal in path as order asks, the view made as it goes.
SignalLook LookAtSignal(const QString& path, const korvena::DesignOrder& order,
                        korvena::ProgressPart progress = {});

// Of a signal filtered, what a file is written of.
enum class SignalPart : std::uint8_t {
  Filtered,  // the filter's output
  Read,      // the input as read, as it goes into the filter
};

// What writing a signal file said: the outcome, and how many samples, of
// all channels, did not fit the PCM word and were saturated.
struct SignalWriting {
  ExportOutcome outcome;
  std::int64_t clipped = 0;
};

// Reads the signal in input again, filters it as order asks and writes part
// of it to output, in encoding or else in the kind output's extension names
// (EncodingFor the input), at korvena::SignalRate; a text file with the input's
// header and columns' separator, its numbers in decimalSeparator. The file is
// replaced only once all of it is written; a failure or a stop leaves it as
// it was.
SignalWriting WriteSignalFile(const QString& input, const QString& output,
                              const korvena::DesignOrder& order,
                              const std::string& decimalSeparator,
                              korvena::ProgressPart progress = {},
                              SignalPart part = SignalPart::Filtered,
                              std::optional<korvena::SignalEncoding> encoding = std::nullopt);

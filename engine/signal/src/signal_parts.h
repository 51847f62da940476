// The kinds of signal file, each in a file of its own.
#pragma once

#include <memory>
#include <string>

#include "korvena/file_input.h"
#include "korvena/file_output.h"
#include "korvena/signal_file.h"

namespace korvena::detail {

// A text signal from file, opened already; its header and first row read.
SignalOpened OpenTextSignal(std::unique_ptr<FileInput> file);
// An audio signal from file, opened already.
SignalOpened OpenAudioSignal(std::unique_ptr<FileInput> file);

// Writers on file, opened already.
SignalOutput OpenTextOutput(std::unique_ptr<FileWriter> file, const SignalLayout& layout);
SignalOutput OpenAudioOutput(std::unique_ptr<FileWriter> file, const SignalEncoding& encoding,
                             const SignalLayout& layout);

}  // namespace korvena::detail

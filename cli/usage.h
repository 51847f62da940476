// korvena-report's help: its synopsis, every option and the exit statuses.
#pragma once

#include <string>

namespace korvena::cli {

// The text --help prints, lines ended with LF.
std::string Usage();

}  // namespace korvena::cli

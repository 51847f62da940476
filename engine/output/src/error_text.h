// The system's text for an errno, shared by the reader and the writer.
#pragma once

#include <string>

namespace korvena::detail {

// The text strerror_r gives for error in the calling thread's locale
// (LC_MESSAGES); empty for 0.
std::string ErrorText(int error);

}  // namespace korvena::detail

/*
 * Builds the command-line help of korvena-report as one string, covering the synopsis, each option
 * with its default and limits, and the exit statuses. Most numeric limits and defaults are read
 * from constants of the korvena headers when the text is built, so changing such a constant
 * changes the help with it. The rest is fixed wording, including some numbers, such as the first
 * and last 100 coefficients past 10000, the three decimals of beta and the exit statuses 0 to 3.
 * Those have to be edited here by hand when the behaviour they describe changes. Nothing is
 * parsed, checked or printed here.
 */
#include "usage.h"

#include "korvena/design.h"
#include "korvena/design_file.h"
#include "korvena/export.h"
#include "korvena/fir_core.h"
#include "korvena/fixed_filter.h"
#include "korvena/fixed_point.h"
#include "korvena/number_format.h"
#include "korvena/shortest_design.h"
#include "korvena/summary.h"

namespace korvena::cli {

// Returns a new string on each call and keeps no state, so the caller owns the text and chooses
// the stream it goes to. The text already ends in a line feed, so a caller that adds its own gets
// an empty line after it. Line ends are plain LF throughout; the --crlf option described in the
// text has no effect on the text itself. The function takes no arguments, so the help cannot vary
// with the options given, and an option added to the program appears here only once it is written
// into both the synopsis and the list below it.
std::string Usage() {
  // Adjacent literals are joined by the compiler before any + applies, so each + needs a
  // std::string on one side: a number goes in through std::to_string or FormatFixed, and two
  // literals with a + between them would not compile. FormatFixed with 0 decimals prints the beta
  // limit as a whole number, so a fractional limit would lose its fraction here. An inserted value
  // sits mid-line, so the literal after it carries on that line, and a longer value widens it
  // without rewrapping. kMinSampleBits appears twice, as the lower bound of both --input-bits and
  // --output-bits, while their upper bounds are separate constants.
  return "usage: korvena-report --kind lp|hp|bp|bs --fs HZ --f1 HZ [--f2 HZ] --df HZ --att DB\n"
         "                      [--window WINDOW [--beta B]] [--keep-even | --meet]\n"
         "                      [--taps FILE] [OUTPUT]\n"
         "       korvena-report --design FILE [--taps FILE] [OUTPUT]\n"
         "OUTPUT:               [--format FORMAT [--float] [--bits B] [--scale SCALE]\n"
         "                       [--input-bits X] [--output-bits W] [--name IDENT]]\n"
         "                      [--decimal-separator C] [--crlf]\n"
         "                      [--response | --summary | --working] [--output FILE]\n"
         "\n"
         "Prints the design report of a linear-phase FIR filter by the window method,\n"
         "after the same checks the Korvena window runs.\n"
         "\n"
         "  --kind KIND              lp low-pass, hp high-pass, bp band-pass, bs band-stop\n"
         "  --fs HZ                  sampling frequency\n"
         "  --f1 HZ                  first edge frequency\n"
         "  --f2 HZ                  second edge frequency (band kinds only)\n"
         "  --df HZ                  transition width\n"
         "  --att DB                 required stop-band attenuation, at most " +
         std::to_string(kMaxKaiserAttenuationDb) +
         "\n"
         "  --window WINDOW          auto (the default): the window the table chooses for\n"
         "                           DB; rectangular, hanning, hamming or blackman: that\n"
         "                           window with the table's N; kaiser: the Kaiser window\n"
         "                           with its shape beta and N from Kaiser's formulas for DB\n"
         "  --beta B                 with --window kaiser, the shape beta (0 to " +
         FormatFixed(kMaxKaiserBeta, 0, ".") +
         ", at most\n"
         "                           three decimals); N still from the formula\n"
         "  --keep-even              keep an even number of coefficients from the formula,\n"
         "                           the centre value at both middle positions (by\n"
         "                           default an even number is raised to the next odd\n"
         "                           one); --window auto only\n"
         "  --meet                   the shortest design that attains the attenuation\n"
         "                           (with an integer format, in its integers):\n"
         "                           the fewest coefficients (at most " +
         std::to_string(kMaxSearchedCount) +
         ") whose measured\n"
         "                           stop-band attenuation is at least DB; with --window\n"
         "                           auto the Kaiser window with its shape tuned, or the\n"
         "                           chosen window or one above it, whichever is shorter;\n"
         "                           with a window named, that window alone (kaiser: its\n"
         "                           shape tuned, unless --beta fixes it)\n"
         "  --design FILE            the request and the options (--window, --beta,\n"
         "                           --keep-even, --meet, and the word of --bits and\n"
         "                           --scale) from a design file written by --format\n"
         "                           korvena, instead of --kind ... --att; its taps are\n"
         "                           checked against the design they state\n"
         "  --taps FILE              measure and export coefficients from another tool\n"
         "                           against the request: one value a line, CSV\n"
         "                           index,value with or without a header line, or a\n"
         "                           design file; symmetric or antisymmetric taps only,\n"
         "                           at most " +
         std::to_string(kMaxDesignFileCount) +
         "; with --summary, --response or\n"
         "                           --format\n"
         "  --format FORMAT          what to print: report (the default, the window's\n"
         "                           report), c (a C header of doubles), q15 or q31 (C\n"
         "                           headers of CMSIS-DSP's fixed-point types), csv\n"
         "                           (index,value), json, octave (h = [...]); for FPGA\n"
         "                           tools the integers of a word of B bits: coe (Xilinx\n"
         "                           coefficient file), mif (Intel memory initialisation\n"
         "                           file), vhdl (a VHDL package), memh (Verilog's\n"
         "                           $readmemh), vhdl-fir or verilog-fir (the filter\n"
         "                           core of those integers, one VHDL-2008 or\n"
         "                           Verilog-2005 file: ports clk, rst, in_valid,\n"
         "                           in_sample, out_valid and out_sample, each output\n"
         "                           " +
         std::to_string(kCoreLatency) + " clocks after its sample; at most " +
         std::to_string(kMaxCoreCount) +
         " taps),\n"
         "                           vhdl-fir-bench or verilog-fir-bench (its\n"
         "                           self-checking bench, top IDENT_tb, compiled\n"
         "                           beside the core's file); korvena (the design\n"
         "                           file, which --design reads back, with --bits\n"
         "                           and --scale recorded when given); all but the\n"
         "                           report and the lab report use \".\" and the floating\n"
         "                           ones round-trip exactly; html, the lab report in one\n"
         "                           self-contained HTML file: the request, the design,\n"
         "                           the working, the magnitude and impulse responses\n"
         "                           drawn, the attained figures and the coefficients\n"
         "                           (the first and last 100 past 10000); pdf, the same\n"
         "                           as an A4 PDF with every coefficient (to a file or\n"
         "                           a pipe, not a terminal; fonts DejaVu Sans and\n"
         "                           DejaVu Sans Mono)\n"
         "  --float                  with --format c, a float array instead of doubles\n"
         "  --bits B                 with coe, mif, vhdl, memh, the core formats or\n"
         "                           korvena, the word length, " +
         std::to_string(kMinWordBits) + " to " + std::to_string(kMaxWordBits) + " (default " +
         std::to_string(kDefaultWordBits) +
         ")\n"
         "  --scale SCALE            with an integer format: none, the value times\n"
         "                           2^(B-1); pow2, times 2^k too, k the largest shift\n"
         "                           at which the largest tap still fits, the output\n"
         "                           to be shifted right by k bits (default pow2 for\n"
         "                           coe, mif, vhdl, memh and the core formats, none\n"
         "                           for q15 and q31)\n"
         "  --input-bits X           with vhdl-fir, verilog-fir and their benches, the\n"
         "                           bits of in_sample, two's complement, " +
         std::to_string(kMinSampleBits) + " to " + std::to_string(kMaxSampleBits) +
         "\n"
         "                           (default " +
         std::to_string(kDefaultSampleBits) +
         ")\n"
         "  --output-bits W          with the same formats, the bits of out_sample, " +
         std::to_string(kMinSampleBits) +
         "\n"
         "                           to " +
         std::to_string(kMaxOutputBits) +
         " (default X): the output at the input's scale,\n"
         "                           rounded half up, saturated to W bits\n"
         "  --name IDENT             the design's name (default " +
         std::string(kDefaultDesignName) +
         ") in c, q15 and\n"
         "                           q31 (the array; in capitals, IDENT_TAPS and the\n"
         "                           guard IDENT_H), vhdl (the package), coe, mif and\n"
         "                           memh (a comment) and the core formats (the entity\n"
         "                           or module; the bench IDENT_tb): a letter, then\n"
         "                           letters, digits and single underscores, not\n"
         "                           ending in one; no keyword of VHDL, Verilog,\n"
         "                           SystemVerilog, C or C++, nor a name the files\n"
         "                           use themselves (clk, rst, resize, ...)\n"
         "  --decimal-separator C    decimal separator of the report, the working and\n"
         "                           the lab report, one character\n"
         "                           other than a digit, a sign or a line end\n"
         "                           (default: the one of the regional settings)\n"
         "  --crlf                   end lines with CR LF instead of LF\n"
         "  --response               instead of the report, the magnitude response from 0\n"
         "                           to fs/2 as CSV: frequency_hz,magnitude_db\n"
         "  --summary                instead of the report, the requested and attained\n"
         "                           stop-band attenuation, the pass-band ripple and the\n"
         "                           delay, with a warning when the filter falls short;\n"
         "                           without a format, what the report's six-decimal\n"
         "                           coefficients attain too; with an integer format,\n"
         "                           the attenuation after quantising and the fewest\n"
         "                           bits at which the integers attain the request\n"
         "  --working                instead of the report, the design worked out in\n"
         "                           Bosnian with the request's own numbers: the window\n"
         "                           and why, N from its formula, the cut-offs, the\n"
         "                           ideal response and the window, h[0] and the centre\n"
         "                           coefficient worked out, and what the design attains;\n"
         "                           with --meet, the windows the search tried\n"
         "  --output FILE            write to FILE instead of standard output; a file\n"
         "                           (or a link's target) is replaced only once all of\n"
         "                           it is written and keeps its permissions; a pipe or\n"
         "                           a device is written directly\n"
         "  --help                   print this text\n"
         "\n"
         "Frequencies are whole hertz, the attenuation whole decibels. Each option may\n"
         "be given once. The response and the summary always use \".\" as decimal\n"
         "separator; they are measured for up to " +
         std::to_string(kMaxAnalysedCount) +
         " coefficients.\n"
         "Work longer than about a second shows its progress on standard error when\n"
         "that is a terminal.\n"
         "Exit status: 0 printed, 1 request refused by the checks, a file of --design\n"
         "or --taps refused, or a core whose integers are all 0 or whose output is\n"
         "always 0 (the messages go to standard error), 2 malformed arguments, 3 the\n"
         "output could not be written.\n";
}

}  // namespace korvena::cli

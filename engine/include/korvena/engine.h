// Korvena's design engine: linear-phase FIR filters by the window method.
//
// A folder and a static library a concern, each with its headers in
// include/korvena/ and its sources in src/, listed as they build on one
// another:
//
//   numbers/   Korvena::numbers     number_format.h: FormatFixed and
//                                   FormatCoefficient, the one decimal format;
//                                   whole_number.h: ParseWholeNumber, for fields
//                                   and arguments
//   design/    Korvena::design      design.h: DesignRequest, the tables of
//                                   filter kinds and windows, ChooseWindow,
//                                   CoefficientCount, PlanDesign and the
//                                   coefficients (CoefficientGenerator), the
//                                   longest design measured
//                                   (kMaxAnalysedCount); design_options.h:
//                                   DesignOptions and the plan they give
//                                   (PlanFor); checks.h: ValidateInputs, the
//                                   fields' limits and the messages;
//                                   fixed_point.h: words of 2 to 32 bits and
//                                   their shift (ChooseWord, IntegerWord),
//                                   Quantise; fixed_filter.h: the filter in
//                                   those integers bit for bit as the FPGA
//                                   core runs it (FixedFilter,
//                                   AccumulatorBits); progress.h: Progress, shared by
//                                   a long computation and its watcher
//   report/    Korvena::report      report.h: the plain-text report, streamed
//                                   line by line into a ReportSink
//                                   (WriteReport) or line by line on demand
//                                   (ReportLines)
//   summary/   Korvena::summary     summary.h: what a design attains, as
//                                   values (DesignSummary), and its Bosnian
//                                   lines
//   analysis/  Korvena::analysis    analysis.h: the measured response on
//                                   FFTW (AnalyseDesign, Summarise), of the
//                                   integers and of the printed report too,
//                                   the fewest bits (SmallestWord);
//                                   views.h: phase, group delay and step
//                                   response; shortest_design.h: the
//                                   shortest design that attains a request,
//                                   in doubles or in integers
//   design_file/ Korvena::design_file design_file.h: the design file
//                                   (.korvena) read back and checked against
//                                   its redesign (ReadDesignFile), lists of
//                                   coefficients from other tools
//                                   (ReadTapList); nlohmann-json, privately
//   hdl/       Korvena::hdl         fir_core.h: the filter core for an FPGA
//                                   of a design's integers as values
//                                   (PlanFirCore), its bench's stimulus and
//                                   model (BenchStimulus, BenchModel), both
//                                   in VHDL and Verilog (WriteFirCore,
//                                   WriteFirBench); the names a design may
//                                   take (CheckDesignName)
//   export/    Korvena::exports     export.h: C headers, Q15, Q31, CSV, JSON,
//                                   Octave, and COE, MIF, VHDL, $readmemh and
//                                   the FPGA core and its bench for FPGA
//                                   tools, and the design file; the table of
//                                   formats
//   output/    Korvena::file_output file_output.h: files replaced whole
//                                   (synced, then renamed), standard output,
//                                   report lines through one buffer (LineOutput),
//                                   cleanup on signals; file_input.h: whole
//                                   files read under a cap (ReadWholeFile,
//                                   kMaxReadBytes), or a piece at a time
//                                   (FileInput), stoppable
//   signal/    Korvena::signal      signal_file.h: signals in text and audio
//                                   files (libsndfile, privately) read and
//                                   written a block at a time;
//                                   signal_filter.h: a signal through a
//                                   design in doubles (FFTW) or in the FPGA
//                                   core's integers (RunSignalFilter);
//                                   signal_view.h: its spectra and waveforms
//                                   for the window
//   working/   Korvena::working     working.h: the design worked out with the
//                                   request's own numbers (WorkOut), and in
//                                   Bosnian lines (WorkingLines)
//   lab_report/ Korvena::lab_report lab_report.h: the lab report (request,
//                                   design, working, plots, figures,
//                                   coefficients) as values, in one HTML
//                                   file (LabReportHtml) or an A4 PDF
//                                   (LabReportPdf, on cairo and fontconfig,
//                                   privately)
//   road/      Korvena::road        road.h: the one road every front takes,
//                                   from a request and its options
//                                   (DesignOrder) to a design, its word and
//                                   the figures its output states
//                                   (MakeDesign: the plan, or the shortest
//                                   design), to that output written
//                                   (WriteDesign), or to the filter it gives
//                                   a signal (SignalFilterOf)
//
// Korvena::engine, with this header, is numbers, design, report and summary:
// everything but the analysis (and FFTW), the design file, the exports, the
// file output, the working, the lab report and the road.
// tests/ (GoogleTest), bench/ (Google Benchmark) and fuzz/ (libFuzzer) serve
// all of them; tests/ also holds what the command line's and the window's
// tests share: the reference report (reference.h) and a sink that keeps
// every line (line_collector.h).
//
// This header includes the headers of Korvena::engine, for callers that use
// most of them.
#pragma once

#include "korvena/checks.h"
#include "korvena/design.h"
#include "korvena/fixed_point.h"
#include "korvena/number_format.h"
#include "korvena/progress.h"
#include "korvena/report.h"
#include "korvena/summary.h"
#include "korvena/whole_number.h"

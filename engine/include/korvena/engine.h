// Korvena's design engine: linear-phase FIR filters by the window method.
//
// Map of the engine, one header a concern:
//   - design.h: DesignRequest, FilterKind, WindowKind, the window table,
//     ChooseWindow, CoefficientCount, PlanDesign (window, N, cut-offs),
//     BesselI0 and CoefficientGenerator (the values).
//   - report.h: ReportSink, WriteReport, ReportLines: the plain-text report,
//     streamed line by line.
//   - number_format.h: FormatFixed, FormatCoefficient: the one decimal format.
//   - fixed_point.h: Quantise, the Q15 and Q31 formats of CMSIS-DSP.
//   - checks.h: ValidateInputs, the input fields' limits and the messages.
//   - whole_number.h: ParseWholeNumber, for fields and arguments (a library
//     of its own, Korvena::whole_number).
// The measured response is a library of its own, Korvena::analysis
// (analysis.h), which needs FFTW.
//
// This header includes them all, for callers that use most of them.
#pragma once

#include "korvena/checks.h"
#include "korvena/design.h"
#include "korvena/fixed_point.h"
#include "korvena/number_format.h"
#include "korvena/report.h"
#include "korvena/whole_number.h"

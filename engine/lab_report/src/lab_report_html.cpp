// The lab report as one HTML5 file, its plots as inline SVG.
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

#include "korvena/lab_report.h"
#include "plot_frame.h"

namespace korvena {
namespace {

// Works byte by byte, which is sound for UTF-8 because the bytes of a multi-byte character never
// equal these ASCII ones. Quotes are replaced too, so the result also fits inside a quoted
// attribute such as aria-label.
void AppendEscaped(std::string& out, std::string_view text) {
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
}

// A coordinate in SVG, to a hundredth of a pixel.
void AppendNumber(std::string& out, double value) {
  char text[32];
  // std::to_chars ignores the locale, so the decimal mark is a point as SVG requires, whatever
  // separator the tick labels use. The buffer leaves room for a sign, 28 digits, the point and two
  // decimals, so values must stay of drawing size.
  const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2).ptr;
  out.append(text, end);
}

// Writes SVG elements to a string it borrows, along with the frame. Point takes values in the
// plot's own units and maps them through the frame, while Line and Text expect coordinates that
// are already mapped. Mixing the two puts the element in the wrong place.
struct Svg {
  std::string& out;
  const PlotFrame& frame;

  // The trailing space separates this pair from the next in a points attribute.
  void Point(double x, double y) {
    AppendNumber(out, frame.X(x));
    out += ',';
    AppendNumber(out, frame.Y(y));
    out += ' ';
  }
  void Line(double x1, double y1, double x2, double y2, std::string_view cls) {
    out += "<line class=\"";
    out += cls;
    out += "\" x1=\"";
    AppendNumber(out, x1);
    out += "\" y1=\"";
    AppendNumber(out, y1);
    out += "\" x2=\"";
    AppendNumber(out, x2);
    out += "\" y2=\"";
    AppendNumber(out, y2);
    out += "\"/>\n";
  }
  // Only `text` is escaped. `anchor` goes in as it stands, and `extra` is raw markup that must
  // bring its own leading space, as the level label's class does.
  void Text(double x, double y, std::string_view anchor, std::string_view text,
            std::string_view extra = {}) {
    out += "<text x=\"";
    AppendNumber(out, x);
    out += "\" y=\"";
    AppendNumber(out, y);
    out += "\" text-anchor=\"";
    out += anchor;
    out += '"';
    out += extra;
    out += '>';
    AppendEscaped(out, text);
    out += "</text>\n";
  }
};

// SVG paints in document order, so the order of the blocks is the stacking: bands lowest, then
// grid, curve, attenuation line and frame. Moving the bands later would cover the curve. The id is
// written unescaped and has to be unique within the page.
void AppendPlot(std::string& out, const Plot& plot, std::string_view id) {
  const PlotFrame frame(plot);
  Svg svg{out, frame};
  out += "<figure>\n<svg id=\"";
  out += id;
  out += "\" xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 ";
  AppendNumber(out, PlotFrame::kWidth);
  out += ' ';
  AppendNumber(out, PlotFrame::kHeight);
  out += "\" role=\"img\" aria-label=\"";
  AppendEscaped(out, plot.title);
  out += "\">\n";
  for (const PlotBand& band : plot.bands) {
    out += "<rect class=\"";
    // Any role other than Pass is shown as a stop band.
    out += band.role == BandRole::Pass ? "pass-band" : "stop-band";
    out += "\" x=\"";
    AppendNumber(out, frame.X(band.low));
    out += "\" y=\"";
    AppendNumber(out, frame.top);
    out += "\" width=\"";
    // A band whose edges coincide, for instance after clamping to the axis, still shows as a strip
    // one unit wide.
    AppendNumber(out, std::max(1.0, frame.X(band.high) - frame.X(band.low)));
    out += "\" height=\"";
    AppendNumber(out, frame.bottom - frame.top);
    out += "\"/>\n";
  }
  for (const PlotTick& tick : plot.xTicks) {
    const double x = frame.X(tick.value);
    svg.Line(x, frame.top, x, frame.bottom, "grid");
    svg.Text(x, frame.bottom + 18, "middle", tick.label);
  }
  for (const PlotTick& tick : plot.yTicks) {
    const double y = frame.Y(tick.value);
    svg.Line(frame.left, y, frame.right, y, "grid");
    // A text's y is its baseline, so 4 units down brings the label roughly level with its grid
    // line.
    svg.Text(frame.left - 6, y + 4, "end", tick.label);
  }
  // The highs run left to right and the lows back right to left, which closes the columns into one
  // filled shape.
  if (plot.outline) {
    out += "<polygon class=\"outline\" points=\"";
    for (const PlotColumn& column : plot.curve) svg.Point(column.x, column.high);
    for (auto it = plot.curve.rbegin(); it != plot.curve.rend(); ++it) svg.Point(it->x, it->low);
    out += "\"/>\n";
  } else {
    // Stems come before the curve so that the curve lies on top. They rise from zero, clamped so
    // that the base stays inside the frame if zero is off the axis.
    if (plot.stems) {
      for (const PlotColumn& point : plot.curve) {
        svg.Line(frame.X(point.x), frame.Y(std::clamp(0.0, plot.yMin, plot.yMax)), frame.X(point.x),
                 frame.Y(point.high), "stem");
      }
    }
    out += "<polyline class=\"curve\" points=\"";
    // Without thinning low equals high, so the highs alone are the curve.
    for (const PlotColumn& point : plot.curve) svg.Point(point.x, point.high);
    out += "\"/>\n";
  }
  if (plot.level) {
    const double y = frame.Y(*plot.level);
    svg.Line(frame.left, y, frame.right, y, "attenuation-line");
    svg.Text(frame.right - 4, y - 5, "end", plot.levelLabel, " class=\"level-label\"");
  }
  out += "<rect class=\"frame\" x=\"";
  AppendNumber(out, frame.left);
  out += "\" y=\"";
  AppendNumber(out, frame.top);
  out += "\" width=\"";
  AppendNumber(out, frame.right - frame.left);
  out += "\" height=\"";
  AppendNumber(out, frame.bottom - frame.top);
  out += "\"/>\n";
  svg.Text((frame.left + frame.right) / 2, PlotFrame::kHeight - 8, "middle", plot.xLabel);
  // The origin moves to the left edge at mid-height before the turn, so the centred label reads
  // upwards beside the axis.
  out += "<text transform=\"translate(16,";
  AppendNumber(out, (frame.top + frame.bottom) / 2);
  out += ") rotate(-90)\" text-anchor=\"middle\">";
  AppendEscaped(out, plot.yLabel);
  out += "</text>\n</svg>\n<figcaption>";
  AppendEscaped(out, plot.title);
  out += "</figcaption>\n</figure>\n";
}

// The pre element keeps the line breaks and the spacing that aligns the text. The heading and
// lines are escaped; the id is not.
void AppendLines(std::string& out, std::string_view heading, std::string_view id,
                 const std::vector<std::string>& lines) {
  out += "<section id=\"";
  out += id;
  out += "\">\n<h2>";
  AppendEscaped(out, heading);
  out += "</h2>\n<pre>";
  for (const std::string& line : lines) {
    AppendEscaped(out, line);
    out += '\n';
  }
  out += "</pre>\n</section>\n";
}

// The selectors must match the class names and the plots id written below and in AppendPlot; a
// renamed class would lose its colour without any error. The thin stroke on .outline keeps columns
// visible where high and low nearly meet. The PDF painter repeats these colours as fractions, so
// change both together.
constexpr std::string_view kStyle = R"(<style>
body { font-family: "DejaVu Sans", sans-serif; margin: 2em auto; max-width: 60em; color: #111; background: #fff; }
h1 { font-size: 1.5em; }
h2 { font-size: 1.15em; border-bottom: 1px solid #999; }
pre { font-family: "DejaVu Sans Mono", monospace; font-size: 0.9em; white-space: pre-wrap; }
figure { margin: 1em 0; }
figcaption { text-align: center; font-style: italic; }
svg { width: 100%; height: auto; font-family: "DejaVu Sans", sans-serif; font-size: 12px; }
svg .pass-band { fill: #cfeccf; }
svg .stop-band { fill: #f4d0d0; }
svg .grid { stroke: #ccc; stroke-width: 0.5; }
svg .frame { fill: none; stroke: #333; stroke-width: 1; }
svg .curve { fill: none; stroke: #1f4fa0; stroke-width: 1.2; }
svg .outline { fill: #1f4fa0; stroke: #1f4fa0; stroke-width: 0.6; }
svg .stem { stroke: #1f4fa0; stroke-width: 1; }
svg .attenuation-line { stroke: #c00; stroke-width: 1.2; stroke-dasharray: 6 4; }
svg .level-label { fill: #c00; }
@media print {
  body { margin: 0; max-width: none; font-size: 10pt; }
  figure, section > h2 { break-inside: avoid; }
  #plots { break-after: page; }
}
</style>
)";

}  // namespace

// Returns the whole page as one string, with the style and plots inline, so the document needs no
// other file beside it.
std::string LabReportHtml(const LabReport& report) {
  std::string out;
  // Room for 256 KiB up front saves repeated growth; a longer report still grows past it.
  out.reserve(std::size_t{1} << 18);
  out += "<!DOCTYPE html>\n<html lang=\"bs\">\n<head>\n<meta charset=\"utf-8\">\n<title>";
  AppendEscaped(out, report.title);
  out += "</title>\n";
  out += kStyle;
  out += "</head>\n<body>\n<h1>";
  AppendEscaped(out, report.title);
  out += "</h1>\n";
  AppendLines(out, "Zahtjev", "request", report.request);
  AppendLines(out, "Dizajn", "design", report.design);
  out += "<section id=\"plots\">\n<h2>Odziv</h2>\n";
  AppendPlot(out, report.magnitude, "magnitude-plot");
  AppendPlot(out, report.impulse, "impulse-plot");
  out += "</section>\n";
  out += "<section id=\"working\">\n<h2>Postupak</h2>\n<pre>";
  // WorkingLineHtml supplies markup, so its result is not escaped again; that would show the tags
  // as text.
  for (const std::string& line : report.working) out += WorkingLineHtml(line) + '\n';
  out += "</pre>\n</section>\n";
  if (!report.figures.empty())
    AppendLines(out, "Postignute vrijednosti", "figures", report.figures);
  out += "<section id=\"coefficients\">\n<h2>Koeficijenti</h2>\n<pre>";
  // A long list shows its first and last kShownCoefficients lines. With 10 shown of 100, k runs
  // from 0 to 9, then jumps to 90 and ends at 99. The limit kMaxListedCoefficients has to be at
  // least twice kShownCoefficients: otherwise the jump could go backwards and the loop would come
  // round to it again.
  const std::int64_t count = report.CoefficientLines();
  const bool cut = count > kMaxListedCoefficients;
  for (std::int64_t k = 0; k < count; ++k) {
    if (cut && k == kShownCoefficients) {
      out += "…\n";
      k = count - kShownCoefficients;
    }
    AppendEscaped(out, report.CoefficientLine(k));
    out += '\n';
  }
  out += "</pre>\n";
  if (cut) {
    out += "<p class=\"cut\">";
    AppendEscaped(out, "Prikazano je prvih " + std::to_string(kShownCoefficients) +
                           " i posljednjih " + std::to_string(kShownCoefficients) + " od " +
                           std::to_string(count) +
                           " koeficijenata; svi su u izvještaju (korvena-report bez --format) "
                           "i u izvozima.");
    out += "</p>\n";
  }
  out += "</section>\n</body>\n</html>\n";
  return out;
}

}  // namespace korvena

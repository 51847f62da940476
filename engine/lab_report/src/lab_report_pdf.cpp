// The lab report as an A4 PDF drawn with cairo: the plots as vector
// graphics on the first page, the text in DejaVu Sans and DejaVu Sans Mono
// found through fontconfig and embedded, a page number on every page.
#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "korvena/lab_report.h"
#include "plot_frame.h"

namespace korvena {
namespace {

// A4 in points, and the margins.
constexpr double kPageWidth = 595.28;
constexpr double kPageHeight = 841.89;
constexpr double kMargin = 50;
// Cairo's y grows downwards, so this is the lowest point for body text; the page number sits below
// it, in the margin.
constexpr double kBottom = kPageHeight - kMargin;
constexpr double kTextWidth = kPageWidth - 2 * kMargin;

constexpr double kTitleSize = 15;
constexpr double kHeadingSize = 11.5;
constexpr double kLineSize = 8;  // the monospace lines
constexpr double kLineStep = 10.5;
constexpr double kFooterSize = 8;
// Shrinks or enlarges a plot to the text width. It applies to the whole drawing, so line widths
// and font sizes inside a plot are in the frame's units, not points.
constexpr double kPlotScale = kTextWidth / PlotFrame::kWidth;
constexpr double kPlotFontSize = 13;  // in the frame's units
// The coefficients in columns.
constexpr int kTapColumns = 3;
// A monospace line of more characters is wrapped.
constexpr std::size_t kLineChars = 100;

constexpr std::string_view kSansFamily = "DejaVu Sans";
constexpr std::string_view kMonoFamily = "DejaVu Sans Mono";

// Owns one reference to each face and releases it on destruction. Copying is disabled because two
// owners would release the same reference twice. A null member means that face was not created.
struct FontFaces {
  cairo_font_face_t* sans = nullptr;
  cairo_font_face_t* mono = nullptr;
  FontFaces() = default;
  FontFaces(const FontFaces&) = delete;
  FontFaces& operator=(const FontFaces&) = delete;
  ~FontFaces() {
    if (sans != nullptr) cairo_font_face_destroy(sans);
    if (mono != nullptr) cairo_font_face_destroy(mono);
  }
};

struct PatternDeleter {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

// The font fontconfig gives for family, when it is that family and a file
// of it; empty for a fallback to another family.
Pattern MatchFamily(std::string_view family) {
  // FcNameParse needs a zero-terminated string, which a string_view does not promise. The copy
  // also serves the comparison at the end.
  const std::string name(family);
  Pattern wanted(FcNameParse(reinterpret_cast<const FcChar8*>(name.c_str())));
  if (!wanted) return nullptr;
  // Fontconfig expects both substitutions, in this order, before a match; they apply the user's
  // configuration and then fill in what the pattern leaves open.
  FcConfigSubstitute(nullptr, wanted.get(), FcMatchPattern);
  FcDefaultSubstitute(wanted.get());
  FcResult result = FcResultNoMatch;
  Pattern found(FcFontMatch(nullptr, wanted.get(), &result));
  if (!found || result != FcResultMatch) return nullptr;
  // Both strings belong to the found pattern and live as long as it does, so they are not freed
  // here.
  FcChar8* foundFamily = nullptr;
  FcChar8* file = nullptr;
  // FcFontMatch returns the closest font it has even when the family is absent, so a result alone
  // proves nothing. The exact name comparison is what rejects a substitute.
  if (FcPatternGetString(found.get(), FC_FAMILY, 0, &foundFamily) != FcResultMatch ||
      FcPatternGetString(found.get(), FC_FILE, 0, &file) != FcResultMatch ||
      name != reinterpret_cast<const char*>(foundFamily)) {
    return nullptr;
  }
  return found;
}

std::string Missing(std::string_view family) {
  return "PDF se ne može napraviti: nije pronađen font " + std::string(family) +
         " (paket fonts-dejavu-core).";
}

// Both fonts, or why not.
std::string FindFonts(FontFaces* faces) {
  const Pattern sans = MatchFamily(kSansFamily);
  if (!sans) return Missing(kSansFamily);
  const Pattern mono = MatchFamily(kMonoFamily);
  if (!mono) return Missing(kMonoFamily);
  if (faces != nullptr) {
    faces->sans = cairo_ft_font_face_create_for_pattern(sans.get());
    faces->mono = cairo_ft_font_face_create_for_pattern(mono.get());
    // Cairo reports a failed creation through the object's status rather than a null pointer.
    // Faces already stored are released by the caller's FontFaces on this path too.
    if (cairo_font_face_status(faces->sans) != CAIRO_STATUS_SUCCESS ||
        cairo_font_face_status(faces->mono) != CAIRO_STATUS_SUCCESS) {
      return "PDF se ne može napraviti: fontovi DejaVu se ne mogu učitati.";
    }
  }
  return {};
}

// The PDF on its way to a sink, in pieces of kPassOn bytes: cairo hands its
// bytes over a few at a time as each page is done. Once the sink refuses
// (a failed write or a stop), cairo is told, and no more pages are drawn.
class Stream {
 public:
  static constexpr std::size_t kPassOn = std::size_t{1} << 16;

  explicit Stream(ReportSink& sink) : sink_(sink) {}

  // Cairo's write callback; `closure` is the Stream given when the surface was created. Data
  // arriving after a refusal is still appended, but PassOn drops it at the next 64 KiB, so memory
  // use stays bounded while cairo winds down.
  static cairo_status_t Take(void* closure, const unsigned char* data, unsigned int length) {
    auto& stream = *static_cast<Stream*>(closure);
    stream.held_.append(reinterpret_cast<const char*>(data), length);
    if (stream.held_.size() >= kPassOn && !stream.PassOn()) return CAIRO_STATUS_WRITE_ERROR;
    return stream.refused_ ? CAIRO_STATUS_WRITE_ERROR : CAIRO_STATUS_SUCCESS;
  }

  // Take calls this whenever enough has gathered, and WriteLabReportPdf once more at the end for
  // the remainder. A refusal is permanent: the sink is not called again, and the held bytes are
  // discarded either way.
  bool PassOn() {
    if (!refused_ && !held_.empty()) refused_ = !sink_.Bytes(held_);
    held_.clear();
    return !refused_;
  }
  bool Refused() const { return refused_; }

 private:
  ReportSink& sink_;
  std::string held_;
  bool refused_ = false;
};

// The bytes of a PDF, kept.
class Kept final : public ReportSink {
 public:
  // A PDF arrives through Bytes, so a text line is refused.
  bool Line(std::string_view text) override {
    static_cast<void>(text);
    return false;
  }
  bool Bytes(std::string_view bytes) override {
    kept.append(bytes);
    return true;
  }
  std::string kept;
};

// What goes on a page besides its text lines.
struct PlacedPlot {
  // Borrowed from the report, which must outlive the laid-out pages.
  const Plot* plot;
  double top;
};
struct PlacedText {
  bool mono;
  double size;
  // The start of the text's baseline, in points from the top left corner of the page.
  double x, y;
  std::string text;
};
struct Page {
  std::vector<PlacedText> texts;
  std::vector<PlacedPlot> plots;
  // Coefficients firstTap..lastTap-1, in kTapColumns columns of `rows` from tapsTop.
  std::int64_t firstTap = 0;
  // Equal bounds mean a page without coefficients. DrawPage's loop then does not run, so it does
  // not divide by a `rows` of zero.
  std::int64_t lastTap = 0;
  std::int64_t rows = 0;
  double tapsTop = 0;
};

// Lays the report out on pages before any is drawn, so each can say how
// many there are.
class Layout {
 public:
  // Starts with one page, so pages.back() is valid from the first call.
  std::vector<Page> pages{Page{}};

  // Turns the page at most once, so a single item has to be shorter than the space between the
  // margins.
  void Need(double height) {
    if (y_ + height > kBottom) NewPage();
  }
  void NewPage() {
    pages.emplace_back();
    y_ = kMargin;
  }
  // Moves down a whole step, then sets the baseline a quarter step above the new position to leave
  // room for descenders. With a step of 10.5 from y 50, the position becomes 60.5 and the baseline
  // 57.875.
  void Text(bool mono, double size, double step, std::string text) {
    Need(step);
    y_ += step;
    pages.back().texts.push_back({mono, size, kMargin, y_ - step * 0.25, std::move(text)});
  }
  void Heading(std::string_view text) {
    Need(3 * kLineStep);  // with a line after it
    y_ += 6;
    Text(false, kHeadingSize, kHeadingSize + 5, std::string(text));
    y_ += 2;
  }
  void Lines(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
      std::string_view rest = line;
      // A do-while, so that an empty line still takes up its step as a blank line.
      do {
        // Cut between characters, never inside one's UTF-8 bytes.
        std::size_t cut = 0;
        for (std::size_t chars = 0; cut < rest.size() && chars < kLineChars; ++chars) {
          ++cut;
          // Bytes of the form 10xxxxxx continue a UTF-8 character, so a two-byte letter such as č
          // counts as one towards kLineChars.
          while (cut < rest.size() && (static_cast<unsigned char>(rest[cut]) & 0xc0u) == 0x80u) {
            ++cut;
          }
        }
        Text(true, kLineSize, kLineStep, std::string(rest.substr(0, cut)));
        rest.remove_prefix(cut);
      } while (!rest.empty());
    }
  }
  void Section(std::string_view heading, const std::vector<std::string>& lines) {
    if (lines.empty()) return;
    Heading(heading);
    Lines(lines);
  }
  // The 20 points beyond the plot cover its caption (14) and the gap below (6), so the title stays
  // on the same page as the plot.
  void PlacePlot(const Plot& plot) {
    const double height = PlotFrame::kHeight * kPlotScale;
    Need(height + 20);
    pages.back().plots.push_back({&plot, y_});
    y_ += height;
    Text(false, 9, 14, plot.title);
    y_ += 6;
  }
  // Fills pages with coefficients column by column. A fresh page fits floor(741.89 / 10.5) = 70
  // rows, or 210 coefficients. For 300 starting there, the first page takes 210 and the second has
  // 90 left in 30 rows. A count of zero places nothing.
  void Taps(std::int64_t count) {
    std::int64_t next = 0;
    while (next < count) {
      auto rows = static_cast<std::int64_t>(std::floor((kBottom - y_) / kLineStep));
      // Avoids a sliver of one or two rows at the foot of a page. The loop still ends, because a
      // new page has room for far more than three.
      if (rows < 3) {
        NewPage();
        continue;
      }
      // The last ones in columns of even length.
      const std::int64_t left = count - next;
      // Rounded up so that none is left over: 7 remaining give 3 rows, in columns of 3, 3 and 1.
      if (left < rows * kTapColumns) rows = (left + kTapColumns - 1) / kTapColumns;
      // Looked up afresh on every turn, since NewPage may move the vector's elements and leave an
      // older reference dangling.
      Page& page = pages.back();
      page.firstTap = next;
      page.rows = rows;
      page.tapsTop = y_;
      next = std::min(count, next + rows * kTapColumns);
      page.lastTap = next;
      rows = std::min(rows, page.lastTap - page.firstTap);
      y_ += static_cast<double>(rows) * kLineStep;
      // Turned only when more follow, so the report does not end on a blank page.
      if (next < count) NewPage();
    }
  }

 private:
  // The top of the free space on the last page.
  double y_ = kMargin;
};

// Draws laid-out pages on a cairo context. It borrows both the context and the faces, so they must
// outlive it. Font and size are set again for each text, so text calls can come in any order.
class Painter {
 public:
  Painter(cairo_t* cr, const FontFaces& faces) : cr_(cr), faces_(faces) {}

  void Text(bool mono, double size, double x, double y, std::string_view text) {
    cairo_set_font_face(cr_, mono ? faces_.mono : faces_.sans);
    cairo_set_font_size(cr_, size);
    cairo_move_to(cr_, x, y);
    const std::string zeroEnded(text);
    cairo_show_text(cr_, zeroEnded.c_str());
  }
  // Text placed by its anchor: 0 its start, 0.5 its middle, 1 its end.
  void Anchored(double size, double x, double y, double anchor, std::string_view text) {
    const std::string zeroEnded(text);
    cairo_set_font_face(cr_, faces_.sans);
    cairo_set_font_size(cr_, size);
    cairo_text_extents_t extents;
    // The advance includes the space around the glyphs, unlike the ink width. A text 40 wide with
    // anchor 0.5 starts 20 to the left of x.
    cairo_text_extents(cr_, zeroEnded.c_str(), &extents);
    cairo_move_to(cr_, x - anchor * extents.x_advance, y);
    cairo_show_text(cr_, zeroEnded.c_str());
  }
  void Colour(double r, double g, double b) { cairo_set_source_rgb(cr_, r, g, b); }
  // Stroking consumes the current path, so this must not be called while another path is being
  // built; that is why the stems are drawn before the curve is traced.
  void Segment(double x1, double y1, double x2, double y2, double width) {
    cairo_set_line_width(cr_, width);
    cairo_move_to(cr_, x1, y1);
    cairo_line_to(cr_, x2, y2);
    cairo_stroke(cr_);
  }

  // After the shift and scaling, the coordinates are the same frame units the SVG uses, so the
  // offsets below match AppendPlot. Later shapes cover earlier ones, as there. The outer save and
  // restore pair returns the page's own scale and colour.
  void DrawPlot(const Plot& plot, double top) {
    const PlotFrame frame(plot);
    cairo_save(cr_);
    cairo_translate(cr_, kMargin, top);
    cairo_scale(cr_, kPlotScale, kPlotScale);
    for (const PlotBand& band : plot.bands) {
      if (band.role == BandRole::Pass) {
        Colour(0.81, 0.925, 0.81);
      } else {
        Colour(0.957, 0.816, 0.816);
      }
      cairo_rectangle(cr_, frame.X(band.low), frame.top,
                      std::max(1.0, frame.X(band.high) - frame.X(band.low)),
                      frame.bottom - frame.top);
      cairo_fill(cr_);
    }
    for (const PlotTick& tick : plot.xTicks) {
      const double x = frame.X(tick.value);
      Colour(0.8, 0.8, 0.8);
      Segment(x, frame.top, x, frame.bottom, 0.5);
      Colour(0, 0, 0);
      Anchored(kPlotFontSize, x, frame.bottom + 18, 0.5, tick.label);
    }
    for (const PlotTick& tick : plot.yTicks) {
      const double y = frame.Y(tick.value);
      Colour(0.8, 0.8, 0.8);
      Segment(frame.left, y, frame.right, y, 0.5);
      Colour(0, 0, 0);
      Anchored(kPlotFontSize, frame.left - 6, y + 4, 1, tick.label);
    }
    Colour(0.12, 0.31, 0.63);
    // The curve's highs left to right as a new path: its first line_to, with
    // no current point, moves there.
    const auto traceHighs = [&] {
      cairo_new_path(cr_);
      for (const PlotColumn& point : plot.curve) {
        cairo_line_to(cr_, frame.X(point.x), frame.Y(point.high));
      }
    };
    if (plot.outline) {
      traceHighs();
      for (auto it = plot.curve.rbegin(); it != plot.curve.rend(); ++it) {
        cairo_line_to(cr_, frame.X(it->x), frame.Y(it->low));
      }
      cairo_close_path(cr_);
      // Keeps the path for the stroke that follows, which gives columns of almost no height a
      // visible thickness.
      cairo_fill_preserve(cr_);
      cairo_set_line_width(cr_, 0.6);
      cairo_stroke(cr_);
    } else {
      if (plot.stems) {
        const double zero = frame.Y(std::clamp(0.0, plot.yMin, plot.yMax));
        for (const PlotColumn& point : plot.curve) {
          Segment(frame.X(point.x), zero, frame.X(point.x), frame.Y(point.high), 1);
        }
      }
      traceHighs();
      cairo_set_line_width(cr_, 1.2);
      cairo_stroke(cr_);
    }
    if (plot.level) {
      const double y = frame.Y(*plot.level);
      Colour(0.8, 0, 0);
      const double dashes[] = {6, 4};
      cairo_set_dash(cr_, dashes, 2, 0);
      Segment(frame.left, y, frame.right, y, 1.2);
      // Back to solid lines, or the frame drawn next would be dashed too.
      cairo_set_dash(cr_, nullptr, 0, 0);
      Anchored(kPlotFontSize, frame.right - 4, y - 5, 1, plot.levelLabel);
    }
    Colour(0.2, 0.2, 0.2);
    cairo_set_line_width(cr_, 1);
    cairo_rectangle(cr_, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top);
    cairo_stroke(cr_);
    Colour(0, 0, 0);
    Anchored(kPlotFontSize, (frame.left + frame.right) / 2, PlotFrame::kHeight - 8, 0.5,
             plot.xLabel);
    cairo_save(cr_);
    // Moves the origin to the label's centre before turning, so the label can be placed at 0, 0.
    // The inner save confines the rotation to this one text.
    cairo_translate(cr_, 16, (frame.top + frame.bottom) / 2);
    cairo_rotate(cr_, -M_PI / 2);
    Anchored(kPlotFontSize, 0, 0, 0.5, plot.yLabel);
    cairo_restore(cr_);
    cairo_restore(cr_);
  }

  // Draws what Layout placed, without moving anything. `number` counts from 1, and the total is
  // known because the layout is complete before drawing starts.
  void DrawPage(const LabReport& report, const Page& page, std::size_t number, std::size_t pages) {
    Colour(0, 0, 0);
    for (const PlacedText& text : page.texts) Text(text.mono, text.size, text.x, text.y, text.text);
    for (const PlacedPlot& plot : page.plots) DrawPlot(*plot.plot, plot.top);
    Colour(0, 0, 0);
    const double columnWidth = kTextWidth / kTapColumns;
    for (std::int64_t k = page.firstTap; k < page.lastTap; ++k) {
      // The coefficients run down a column before moving right. With 30 rows, the one at offset 31
      // lands in column 1, row 1. The baseline follows the same quarter-step rule as Layout::Text.
      const std::int64_t at = k - page.firstTap;
      const std::int64_t column = at / page.rows;
      const double x = kMargin + static_cast<double>(column) * columnWidth;
      const double y =
          page.tapsTop + static_cast<double>(at % page.rows + 1) * kLineStep - kLineStep * 0.25;
      Text(true, kLineSize, x, y, report.CoefficientLine(k));
    }
    Anchored(kFooterSize, kPageWidth / 2, kPageHeight - kMargin / 2, 0.5,
             "Stranica " + std::to_string(number) + " od " + std::to_string(pages));
  }

 private:
  cairo_t* cr_;
  const FontFaces& faces_;
};

}  // namespace

std::string PdfUnavailable() { return FindFonts(nullptr); }

// Returns an empty string on success and the reason otherwise. The fonts are checked before any
// bytes reach the sink, so a missing font leaves the output untouched. Layout comes next, then
// drawing, then closing the PDF, and the order of the layout calls is the order on paper.
std::string WriteLabReportPdf(const LabReport& report, ReportSink& sink) {
  FontFaces faces;
  if (std::string why = FindFonts(&faces); !why.empty()) return why;

  Layout layout;
  layout.Text(false, kTitleSize, kTitleSize + 6, report.title);
  layout.Section("Zahtjev", report.request);
  layout.Section("Dizajn", report.design);
  layout.Heading("Odziv");
  layout.PlacePlot(report.magnitude);
  layout.PlacePlot(report.impulse);
  std::vector<std::string> working;
  // The working carries marks meant for formatting; the PDF takes each line in its plain form.
  for (const std::string& line : report.working) working.push_back(PlainWorkingLine(line));
  layout.Section("Postupak", working);
  layout.Section("Postignute vrijednosti", report.figures);
  layout.Heading("Koeficijenti");
  layout.Taps(report.CoefficientLines());

  // Declared before the surface because cairo calls back into it until the surface is finished, so
  // it has to live longer.
  Stream stream(sink);
  cairo_surface_t* surface =
      cairo_pdf_surface_create_for_stream(Stream::Take, &stream, kPageWidth, kPageHeight);
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, report.title.c_str());
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "Korvena");
  cairo_t* cr = cairo_create(surface);
  Painter painter(cr, faces);
  for (std::size_t i = 0; i < layout.pages.size() && !stream.Refused(); ++i) {
    painter.DrawPage(report, layout.pages[i], i + 1, layout.pages.size());
    cairo_show_page(cr);
  }
  // Read before the context is destroyed, since its error state goes with it.
  const cairo_status_t drawn = cairo_status(cr);
  cairo_destroy(cr);
  // Finishing writes the rest of the PDF through Take, so the surface's status and the stream's
  // last piece are meaningful only after this.
  cairo_surface_finish(surface);
  const cairo_status_t finished = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  // Checked ahead of cairo's status: a refusing sink also makes cairo report a write error, and
  // the sink's message is the one that names the cause.
  if (!stream.PassOn()) return std::string(kPdfNotWritten);
  if (drawn != CAIRO_STATUS_SUCCESS || finished != CAIRO_STATUS_SUCCESS) {
    return std::string("PDF se ne može napraviti: ") +
           cairo_status_to_string(drawn != CAIRO_STATUS_SUCCESS ? drawn : finished);
  }
  return {};
}

// The same writer aimed at memory. The bytes are handed over only on success, so a partial PDF
// does not reach the caller; on failure `why` holds the reason.
PdfBytes LabReportPdf(const LabReport& report) {
  Kept kept;
  PdfBytes pdf;
  pdf.why = WriteLabReportPdf(report, kept);
  if (pdf.why.empty()) pdf.bytes = std::move(kept.kept);
  return pdf;
}

}  // namespace korvena

// Step 3's picture of the request: the pass band, the transition bands and
// the stop band along the frequency axis from 0 to fs/2, with f1, f2, df and
// fs/2 at their places. The bands are the engine's (ResponseBands); the
// transitions are what lies between them.
#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <vector>

#include "korvena/design.h"

// What a stretch of the axis does.
enum class BandPart : std::uint8_t { Pass, Transition, Stop };

struct DiagramSpan {
  BandPart part = BandPart::Pass;
  double lowHz = 0;
  double highHz = 0;
};

// A label at a frequency: under the axis (0, f1, f2, fs/2), or above a
// transition band (df), centred on it.
struct DiagramMark {
  QString label;
  double hz = 0;
  bool above = false;
};

struct BandLayout {
  // False for a schematic picture of the kind: the fields do not hold a
  // request the checks accept, so the picture is not to scale.
  bool toScale = false;
  double halfHz = 0;               // fs/2, the axis's right end
  std::vector<DiagramSpan> spans;  // from 0 to fs/2, in order, without gaps
  std::vector<DiagramMark> marks;
};

// The picture of request: to scale when the checks accept it (ValidateInputs),
// else schematic for its kind, with made-up edges.
BandLayout LayoutBands(const std::optional<korvena::DesignRequest>& request,
                       korvena::FilterKind kind);

// The Bosnian name of a part, as the legend shows it.
QString BandPartLabel(BandPart part);

class BandDiagram : public QWidget {
  Q_OBJECT

 public:
  explicit BandDiagram(QWidget* parent = nullptr);

  // Shows layout.
  void SetLayout(BandLayout layout);
  const BandLayout& Layout() const { return layout_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  BandLayout layout_;
};

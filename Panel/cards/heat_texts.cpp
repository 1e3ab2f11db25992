#include "Panel/cards/heat_texts.h"

#include <QFontMetricsF>
#include <algorithm>
#include <map>
#include <tuple>

#include "Panel/cards/card_item.h"
#include "Panel/cards/short_name.h"

namespace panel::cards {

namespace {

class Builder {
 public:
  explicit Builder(HeatTexts& out) : out_(out) {}

  int font(double size, QFont::Weight weight = QFont::Normal) {
    const auto key = std::make_tuple(qRound(size * 100), int(weight));
    auto found = fonts_.find(key);
    if (found != fonts_.end()) return found->second;
    out_.fonts.push_back(cardFont(size, weight));
    metrics_.push_back(QFontMetricsF(out_.fonts.back()));
    return fonts_[key] = int(out_.fonts.size()) - 1;
  }
  const QFontMetricsF& metrics(int font) const { return metrics_[font]; }

  // `text` laid out, cut with an ellipsis where it passes `width` (none:
  // uncut). Laying a text out measures it, so nothing is measured twice.
  QStaticText fit(const QString& text, int font, double width = -1) {
    QStaticText whole = prepared(text, font);
    if (width < 0 || whole.size().width() <= width + 0.5) return whole;
    return prepared(metrics_[font].elidedText(text, Qt::ElideRight, std::max(0.0, width) + 0.5), font);
  }
  void add(QStaticText text, int font, Ink ink, QPointF at) { out_.texts.push_back({std::move(text), at, font, ink}); }
  // Vertically centred on `centreY`, starting at `left`, cut to `width`.
  void addLeft(const QString& text, int font, Ink ink, double left, double centreY, double width) {
    add(fit(text, font, width), font, ink, QPointF(left, centreY - metrics_[font].height() / 2));
  }
  // Vertically centred on `centreY`, ending at `right`, cut to `width`;
  // returns its width.
  double addRight(const QString& text, int font, Ink ink, double right, double centreY, double width) {
    QStaticText shown = fit(text, font, std::max(0.0, width));
    const double w = shown.size().width();
    add(std::move(shown), font, ink, QPointF(right - w, centreY - metrics_[font].height() / 2));
    return w;
  }

 private:
  // One laid-out text per distinct text and font: sums and peaks repeat.
  QStaticText prepared(const QString& text, int font) {
    const auto key = std::make_pair(text, font);
    auto found = texts_.find(key);
    if (found != texts_.end()) return found->second;
    QStaticText s(text);
    s.setTextFormat(Qt::PlainText);
    s.setPerformanceHint(QStaticText::AggressiveCaching);
    s.prepare(QTransform(), out_.fonts[font]);
    return texts_.emplace(key, s).first->second;
  }

  HeatTexts& out_;
  std::map<std::pair<QString, int>, QStaticText> texts_;
  std::map<std::tuple<int, int>, int> fonts_;
  QList<QFontMetricsF> metrics_;
};

// Between a row's sum and its peak.
constexpr double kPeakSpacing = 5;

QString shownSum(const model::DistRow& row, Platform platform) {
  return platform == Platform::Iphone ? hoursText(row.sum) : row.sum;
}

QFont::Weight sumWeight(bool total) { return total ? QFont::DemiBold : QFont::Normal; }

}  // namespace

double heatRightTextWidth(const model::Dist& dist, Platform platform) {
  if (dist.empty) return 0;
  HeatTexts scratch;
  Builder b(scratch);
  const bool mac = platform == Platform::Mac;
  const int small = b.font(kHeatSmallFont);
  double widest = mac ? b.fit(dist.peakHeader, small).size().width() : 0;
  const auto rows = heatRows(dist);
  for (int i = 0; i < rows.size(); ++i) {
    const int sumFont = b.font(kHeatSmallFont, sumWeight(dist.total && i == 0));
    double width = b.fit(shownSum(*rows[i], platform), sumFont).size().width();
    if (mac) width += kPeakSpacing + b.fit(rows[i]->peak, small).size().width();
    widest = std::max(widest, width);
  }
  return widest;
}

HeatTexts layoutHeatTexts(const model::Dist& dist, const HeatGridLayout& g, Platform platform) {
  HeatTexts out;
  Builder b(out);
  const HeatLook look = heatLook(platform);
  out.badgeRadius = look.badgeRadius;

  // The hour labels, and the peak column's header on the Mac look.
  for (const HourLabel& label : hourLabels(g.columns, look.gap, platform == Platform::Iphone, g.hourLabels.width(),
                                           g.hourLabels.height())) {
    const int f = b.font(label.fontSize);
    QStaticText text = b.fit(label.text, f);
    const QSizeF size(text.size().width(), b.metrics(f).height());
    const QPointF at = g.hourLabels.topLeft() + label.at;
    b.add(std::move(text), f, Ink::Tertiary,
          label.anchor == HourLabel::Anchor::BottomCentre ? QPointF(at.x() - size.width() / 2, at.y() - size.height())
                                                          : QPointF(at.x(), at.y() - size.height() / 2));
  }
  // The right column's texts, smaller where it could not grow enough for
  // them, the space between sum and peak with them.
  const int rightFont = b.font(g.right.fontSize);
  const double peakSpacing = kPeakSpacing * g.right.fontSize / kHeatSmallFont;
  if (platform == Platform::Mac) {
    b.addRight(dist.peakHeader, rightFont, Ink::Tertiary, g.peakHeader.right(), g.peakHeader.center().y(),
               g.peakHeader.width());
  }

  const int labelFont = b.font(look.labelFontSize);
  const auto rows = heatRows(dist);
  for (int i = 0; i < rows.size() && i < g.rows.size(); ++i) {
    const model::DistRow& r = *rows[i];
    const HeatRowBox& box = g.rows[i];
    const QRectF& column = box.label;
    const double centre = column.center().y();

    // The label column.
    if (box.total) {
      if (platform == Platform::Mac) {
        b.addRight(r.label, labelFont, Ink::Secondary, column.right(), centre, column.width());
      }  // on the iPhone look an invisible placeholder
    } else {
      const double iconTop = centre - look.iconSize / 2;
      double x = column.left();
      std::optional<QString> name;
      if (r.icon) {
        out.icons.push_back({i, QRectF(x, iconTop, look.iconSize, look.iconSize)});
        x += look.iconSize + 6;
        if (platform == Platform::Mac) name = shortName(platform, r.label);
      } else {
        // A badge with "+" and the label's last word, shrinking down to 60 %
        // in a narrow column, then the label's first word.
        const QString badge = badgeText(r.label);
        int badgeFont = b.font(kHeatSmallFont, QFont::DemiBold);
        QStaticText shown = b.fit(badge, badgeFont);
        const double natural = shown.size().width();
        if (natural + 6 > column.width() && natural > 0) {
          badgeFont = b.font(kHeatSmallFont * std::max(0.6, (column.width() - 6) / natural), QFont::DemiBold);
          shown = b.fit(badge, badgeFont, column.width() - 6);
        }
        const double width = std::min(column.width(), std::max(look.iconSize, shown.size().width() + 6));
        const QRectF plate(x, iconTop, width, look.iconSize);
        out.badges.push_back(plate);
        const double w = shown.size().width();
        b.add(std::move(shown), badgeFont, Ink::Secondary,
              QPointF(plate.center().x() - w / 2, centre - b.metrics(badgeFont).height() / 2));
        x += width + 6;
        name = firstWord(r.label);
      }
      if (name && x < column.right()) b.addLeft(*name, labelFont, Ink::Primary, x, centre, column.right() - x);
    }

    // The sum (in hours on the iPhone look) and, on the Mac look, the peak.
    double right = box.right.right();
    if (platform == Platform::Mac) {
      right -= b.addRight(r.peak, rightFont, Ink::Tertiary, right, centre, box.right.width()) + peakSpacing;
    }
    b.addRight(shownSum(r, platform), b.font(g.right.fontSize, sumWeight(box.total)),
               box.total ? Ink::Primary : Ink::Secondary, right, centre, right - box.right.left());
  }

  // Grouped, so a paint changes its font and pen as seldom as it can.
  std::stable_sort(out.texts.begin(), out.texts.end(), [](const PlacedText& a, const PlacedText& b) {
    return std::tie(a.font, a.ink) < std::tie(b.font, b.ink);
  });
  return out;
}

}  // namespace panel::cards

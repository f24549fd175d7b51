#pragma once
// The Sketch tool's panel, 400 tall: five brushes, the brush size (2-256,
// "%dpx") and opacity (per cent, "%d%%"), twelve colour swatches and a
// colour well that opens the shared colour panel for any other colour.
// Every choice goes at once into `GeneralModel` (type, size, opacity,
// colour), which the annotation items apply to their sketch canvases; the
// panel never observes the model, so it shows the values of its opening and
// then its own changes. While a sketch is the project's current source the
// released keys 1-4 and E ("pressShortcuts") choose the brushes, unless
// they were typed into text. The colour panel's changes are the brush's
// while the picker scenario is 2. Main thread.

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <array>

class QLabel;
class QPushButton;
class QSlider;
class StatusButton;

namespace platform {
struct ShortcutEvent;
}

namespace annotations {

class BrushColorTickerView;

class BrushPanelView : public QWidget {
public:
    static constexpr int kHeight = 400;
    static constexpr int kBrushCount = 5;
    // The brush buttons carry the tags 600-604 for the brush types 0-4.
    static constexpr qint64 kFirstBrushTag = 600;
    static constexpr int kSwatchCount = 12;
    // `GeneralModel::colorPickerScenario` while the colour panel is the brush's.
    static constexpr qint32 kColorPickerScenario = 2;

    explicit BrushPanelView(QWidget *parent = nullptr);
    ~BrushPanelView() override;

    // The swatches' colours, in swatch order.
    static const std::array<QColor, kSwatchCount> &swatchColors();
    // Swatch i's place in the panel (y down).
    static QRect swatchFrame(int index);

    // The controls, for the side panel and for tests. Brush buttons by
    // brush type 0-4 (pencil, pen, ink, marker, eraser), found by their
    // tags; null for another type.
    StatusButton *brushButton(int brushType) const;
    QSlider *sizeSlider() const { return m_sizeSlider; }
    QLabel *sizeLabel() const { return m_sizeLabel; }
    QSlider *opacitySlider() const { return m_opacitySlider; }
    QLabel *opacityLabel() const { return m_opacityLabel; }
    QPushButton *colorView() const { return m_colorView; }
    BrushColorTickerView *swatch(int index) const { return m_swatches.at(size_t(index)); }

    // Selects exactly the button of `brushType` and makes it the brush.
    void selectBrush(int brushType);
    // The colour well: opens the shared colour panel without alpha, as the brush's.
    void changeColorAction();
    // A colour from the shared colour panel.
    void changeColor(const QColor &color);
    // A "pressShortcuts" record.
    void shortcutEvent(const platform::ShortcutEvent &event);

private:
    void build();
    void showColor(const QColor &color);
    // Lights every swatch within 0.1 of `color` in each component.
    void highlightSwatchesNear(const QColor &color);
    void swatchClicked(BrushColorTickerView *clicked);

    std::array<BrushColorTickerView *, kSwatchCount> m_swatches{};
    QSlider *m_sizeSlider = nullptr;
    QLabel *m_sizeLabel = nullptr;
    QSlider *m_opacitySlider = nullptr;
    QLabel *m_opacityLabel = nullptr;
    QPushButton *m_colorView = nullptr;
};

} // namespace annotations

#pragma once
// The text tool's panel for one text annotation: font family, style, size
// and alignment through popup menus, bold, italic and underline, the text,
// field and outline colours (typed "#RRGGBBAA" or picked in the shared
// colour panel), outline thickness, text opacity, the annotation's
// duration, the animation switch and the nine animation styles. Every
// change goes at once into the source's parameter record (or the source),
// which is then saved and made the default for new texts. Size, colour and
// style changes record undo steps, which the undo manager applies itself;
// the panel then only shows the value again. Showing a source writes
// nothing. Main thread.

#include "app/annotations/textitem/AnimatedTextItemDelegate.h"
#include "app/annotations/textitem/TextFontStyle.h"
#include "app/shell/widgets/InputFieldDelegate.h"
#include "app/shell/widgets/ToolMenuViewDataSource.h"
#include "app/shell/widgets/ToolMenuViewDelegate.h"

#include <QtCore/QStringList>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <array>
#include <memory>
#include <optional>
#include <vector>

class InputField;
class NSColorField;
class OVSourceParameter;
class OVTextSource;
class QLabel;
class QPushButton;
class QSlider;
class StatusButton;
class ToolMenuView;

namespace annotations {

class AnimatedTextItem;

class TextParameterView : public QWidget,
                          public ToolMenuViewDataSource,
                          public ToolMenuViewDelegate,
                          public InputFieldDelegate,
                          public AnimatedTextItemDelegate {
    Q_OBJECT
public:
    // The colours the panel edits, in button order.
    enum ColorTarget { TextColor = 0, FieldColor = 1, OutlineColor = 2 };

    explicit TextParameterView(QWidget *parent = nullptr);
    ~TextParameterView() override;

    const std::shared_ptr<OVTextSource> &source() const { return m_source; }
    void setSource(std::shared_ptr<OVTextSource> source);
    // The nine style cells again, the source's style marked.
    void reload();

    // The controls, for the side panel's layout and for tests.
    QLabel *fontNameField() const { return m_fontNameField; }
    QLabel *fontStyleField() const { return m_fontStyleField; }
    QLabel *alignmentField() const { return m_alignmentField; }
    InputField *fontSizeField() const { return m_fontSizeField; }
    NSColorField *colorField(ColorTarget target) const { return m_colorFields[target]; }
    QPushButton *colorButton(ColorTarget target) const { return m_colorButtons[target]; }
    QWidget *colorMarker(ColorTarget target) const { return m_colorMarkers[target]; }
    QSlider *thicknessSlider() const { return m_thicknessSlider; }
    QSlider *opacitySlider() const { return m_opacitySlider; }
    QSlider *durationSlider() const { return m_durationSlider; }
    QLabel *thicknessLabel() const { return m_thicknessLabel; }
    QLabel *opacityLabel() const { return m_opacityLabel; }
    QLabel *durationLabel() const { return m_durationLabel; }
    StatusButton *checkBtn() const { return m_checkBtn; }
    StatusButton *boldBtn() const { return m_boldBtn; }
    StatusButton *itaticBtn() const { return m_itaticBtn; }
    StatusButton *underlineBtn() const { return m_underlineBtn; }
    const std::vector<AnimatedTextItem *> &styleItems() const { return m_styleItems; }
    const TextFontStyle &fontStyleDict() const { return m_fontStyleDict; }
    // The menu of the given identifier, while one is open.
    ToolMenuView *openMenu() const { return m_menu; }

    // The menu buttons: "setFont", "setFontSize", "setFontStyle",
    // "setAlignment".
    void openMenuWithIdentifier(const QString &identifier);
    // A colour button: arms one undo step and opens the shared colour panel.
    void selectColor(ColorTarget target);
    void changeColor(const QColor &color);
    void adjustValue(QSlider *slider);
    void aimatedChecked();
    void fontStyleAction(StatusButton *button);
    void saveTextProperty();

    // ToolMenuViewDataSource, ToolMenuViewDelegate
    qint64 numberOfLinesInMenuView(ToolMenuView *menu) override;
    MenuCellConfig configureOfCellIndex(qint64 index, ToolMenuView *menu) override;
    void selectIndex(qint64 index, bool isSelected, ToolMenuView *menu) override;
    // InputFieldDelegate: the typed size.
    void textDidEndEditing(InputField *field) override;
    // AnimatedTextItemDelegate: a style was picked.
    void animatedTextItem(AnimatedTextItem *item, int32_t style) override;

    static const QStringList &alignments();
    static const std::vector<QString> &fontSizeArray();

private:
    void build();
    void buildColorRow(ColorTarget target, QWidget *row);
    void colorFieldDone(ColorTarget target, const QString &originalText, const std::optional<QColor> &color);
    void showColor(ColorTarget target, const QColor &color);
    void setRecordColor(ColorTarget target, const QColor &color);
    QColor recordColor(ColorTarget target) const;
    void undoManager(const QVariantMap &notice);
    void setFontSize(int size);
    void setRecordFont(const QFont &font);
    OVSourceParameter *record() const;

    std::shared_ptr<OVTextSource> m_source;
    QStringList m_fontNames;
    TextFontStyle m_fontStyleDict;
    ColorTarget m_editScece = TextColor;
    bool m_isWillChangeColor = false;

    QLabel *m_fontNameField = nullptr;
    QLabel *m_fontStyleField = nullptr;
    QLabel *m_alignmentField = nullptr;
    InputField *m_fontSizeField = nullptr;
    std::array<NSColorField *, 3> m_colorFields{};
    std::array<QPushButton *, 3> m_colorButtons{};
    std::array<QWidget *, 3> m_colorMarkers{};
    QSlider *m_thicknessSlider = nullptr;
    QSlider *m_opacitySlider = nullptr;
    QSlider *m_durationSlider = nullptr;
    QLabel *m_thicknessLabel = nullptr;
    QLabel *m_opacityLabel = nullptr;
    QLabel *m_durationLabel = nullptr;
    StatusButton *m_checkBtn = nullptr;
    StatusButton *m_boldBtn = nullptr;
    StatusButton *m_itaticBtn = nullptr;
    StatusButton *m_underlineBtn = nullptr;
    QWidget *m_styleGrid = nullptr;
    std::vector<AnimatedTextItem *> m_styleItems;
    ToolMenuView *m_menu = nullptr;
};

} // namespace annotations

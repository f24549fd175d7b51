#pragma once
// The Toolbox side panel. The Toolbox and Library buttons and the tab row
// sit at the top; five tabs (tags 100-104) open one tool at a time: the
// text panel, the brush panel and the voice recorder at the top of a
// scrolling area, the music list and the sticker panel in a fixed area
// under the tabs, shown over the scrolling area while it holds one.
// Library shows My Media over the tools while `isLibrary` holds. Every
// tool change is published as `GeneralModel::openAnnotationType` followed
// by one "kOpenAnnotationTypeChange". While the panel is visible it follows
// the open project's selection: a text, a sketch or a sticker opens its
// tab. The recorder and My Media are made once and kept, so a recording
// goes on across tab changes; the other tools are made anew on each
// opening. Presses, moves and releases on the panel's own surface go no
// further. Main thread.

#include <QtCore/QMetaObject>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <memory>

class MusicListView;
class OVAudioRecorder;
class OVQuibletManager;
class OVSource;
class OVTextSource;
class PanelBGView;
class QAbstractButton;
class QPushButton;
class QScrollArea;
class RecordView;
class SoundEngine;
class SourceLibraryView;
class StampManager;
class StampView;
class StatusButton;
class VideoDataManager;

namespace annotations {
class BrushPanelView;
class TextParameterView;
} // namespace annotations

class PanelLibraryView : public QWidget {
    Q_OBJECT

public:
    // The tabs' tags.
    enum Tab { TextTab = 100, MusicTab = 101, StickerTab = 102, BrushTab = 103, RecordTab = 104 };
    // Heights the scrolling document keeps at least, per scrolling tool.
    static constexpr float kTextHeight = 700;
    static constexpr float kBrushHeight = 400;
    static constexpr float kRecordHeight = 320;
    // The Toolbox and Library buttons' row (My Media lies under it) and the
    // tab row at the top of the fixed area.
    static constexpr int kButtonRowHeight = 27;
    static constexpr int kTabRowHeight = 43;

    // The program's store, recorder, sticker catalogue and sound engine,
    // unless given; the sub-panels are made with them.
    struct Services {
        OVQuibletManager *store = nullptr;
        OVAudioRecorder *recorder = nullptr;
        StampManager *stamps = nullptr;
        SoundEngine *engine = nullptr;
    };

    explicit PanelLibraryView(QWidget *parent = nullptr);
    PanelLibraryView(QWidget *parent, Services services);
    ~PanelLibraryView() override;

    std::shared_ptr<VideoDataManager> currentVideo() const { return m_currentVideo; }
    // Follows the new project's selection; the same project changes nothing.
    void setCurrentVideo(const std::shared_ptr<VideoDataManager> &project);
    // The recorder's record button; null until the Recording tab first opens
    // (or the button set by a test of the workspace).
    QAbstractButton *recordButton() const;
    void setRecordButton(QAbstractButton *button) { m_recordButton = button; }

    // The tab of a tag 100-104, else null.
    StatusButton *tabButton(int tag) const;
    // A tab's press: that tab alone chosen, the tools closed, the tool type
    // set and posted, then the tool opened.
    void annotationEvent(StatusButton *sender);
    // Opens the tool that fits the source (a text, a sketch, a sticker or
    // picture annotation); any source posts the type change at the end.
    void openPanel(const std::shared_ptr<OVSource> &source);
    void libraryAction();
    void annationAction();
    void showCurrentAnnotationType(StatusButton *tab);
    void closeCurrentAnnotation();
    void closeAnnotaionsView();
    void openTextParameterViewWithData(const std::shared_ptr<OVTextSource> &source);
    void openBrushPanel();

    bool isLibrary() const { return m_isLibrary; }
    void setIsLibrary(bool value);
    float offsetHeight() const { return m_offsetHeight; }

    PanelBGView *bgView() const { return m_bgView; }
    QWidget *contentView() const { return m_contentView; }
    QWidget *annotationBtnBGView() const { return m_annotationBtnBGView; }
    QWidget *markLineView() const { return m_markLineView; }
    QPushButton *annotationBtn() const { return m_annotationBtn; }
    QPushButton *libraryBtn() const { return m_libraryBtn; }
    QScrollArea *scrollView() const { return m_scrollView; }
    // The scrolling area's document.
    QWidget *documentView() const;
    QWidget *annoationView() const { return m_annoationView; }
    annotations::BrushPanelView *brushPanel() const { return m_brushPanel; }
    RecordView *recordView() const { return m_recordView; }
    SourceLibraryView *libraryView() const { return m_libraryView; }
    // The open text panel, music list or sticker panel, else null.
    annotations::TextParameterView *textPanel() const;
    MusicListView *musicListView() const;
    StampView *stampView() const;

signals:
    // At every assignment of `isLibrary`, also of the same value.
    void isLibraryChanged(bool value);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void buildViews();
    void layOutAreas();
    void setToolType(const QString &type);
    void postToolTypeChange();
    // The fixed area less the tab row over its top, in its coordinates.
    QRect fixedAreaFrame() const;
    // My Media's frame: the panel under the Toolbox and Library buttons.
    QRect libraryFrame() const;
    // Adds the music list or a sticker panel to the fixed area and shows it.
    void addFixedPanel(QWidget *panel);
    // Shows the scrolling area, makes the document max(visible height,
    // `height`) tall, puts `panel` at its top and scrolls to the top.
    void placeInDocument(QWidget *panel, float height);
    void openRecorder();
    void currentSourceDidChange();

    Services m_services;
    std::shared_ptr<VideoDataManager> m_currentVideo;
    QMetaObject::Connection m_sourceConnection;
    QWidget *m_contentView = nullptr;
    PanelBGView *m_bgView = nullptr;
    QWidget *m_annotationBtnBGView = nullptr;
    QWidget *m_markLineView = nullptr;
    QPushButton *m_annotationBtn = nullptr;
    QPushButton *m_libraryBtn = nullptr;
    QScrollArea *m_scrollView = nullptr;
    QWidget *m_annoationView = nullptr;
    annotations::BrushPanelView *m_brushPanel = nullptr;
    RecordView *m_recordView = nullptr;
    SourceLibraryView *m_libraryView = nullptr;
    QPointer<QAbstractButton> m_recordButton;
    bool m_isLibrary = false;
    float m_offsetHeight = 0;
};

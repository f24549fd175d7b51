#pragma once
// The painting surface: a widget with a fixed-size offscreen canvas in its
// own OpenGL context (display buffer plus line, sub-line and smudge layers),
// four renderers, two stroke parameter blocks, a brush-tip generator and a
// whole-canvas snapshot history. Mouse and tablet input become strokes
// (or, with recognition on, the clean shapes they resemble);
// pictures and pixel blocks are stamped in and read back; about a hundred
// brush properties configure the brush.
//
// Geometry: canvas coordinates are buffer pixels, origin top left, y down.
// View coordinates are the widget's own (also y down). The canvas size is
// fixed at construction; resizing the widget only changes the scale
// (canvas = view / scale). The widget paints the read-back picture upright,
// stretched to its rectangle.
//
// Main thread only. Each canvas keeps its own stroke engine and brush
// dynamics state and makes it current around its painting, so the input
// events of several canvases may interleave. What stays one per process:
// the dab renderers' stroke direction (kept from batch to batch, shared by
// every dab renderer) and the recognition driver's stroke memory (a stroke
// on one canvas is the previous stroke of the next one on another).

#include "strokara/StrokaraExport.h"
#include "strokara/brush/BrushTarget.h"
#include "strokara/canvas/OVDrawViewDelegate.h"
#include "strokara/recognize/CanvasRecognition.h"
#include "strokara/recognize/ShapeDrawingTarget.h"
#include "strokara/stroke/LPTypes.h"
#include "strokara/undo/CanvasHistoryDelegate.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtCore/QVariantList>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <cstdint>
#include <memory>
#include <optional>

namespace strokara {

class CanvasHistory;
struct CanvasPaintState;
class ESContext;
class ESImageRender;
class ESLineRender;
class ESSmudgeRender;
class TexturesTool;

// Geometry with a divisor: (nearest(w / sw), nearest(h / sh)) in double
// precision; points are narrowed to single precision before rounding.
// Ties round to even.
STROKARA_EXPORT QSizeF CGSizeApplyScale(QSizeF size, QSizeF scale);
STROKARA_EXPORT QPointF CGPointApplyScale(QPointF point, QSizeF scale);
STROKARA_EXPORT QRectF CGRectApplyScale(QRectF rect, QSizeF scale);

class STROKARA_EXPORT OVDrawView : public QWidget,
                                   public BrushTarget,
                                   public ShapeDrawingTarget,
                                   private CanvasHistoryDelegate {
    Q_OBJECT

public:
    // A canvas of `canvasSize` pixels (truncated to integers) in a widget of
    // the same size. Check isValid(): the GL buffers may fail to be created.
    explicit OVDrawView(QSizeF canvasSize, QWidget *parent = nullptr);
    ~OVDrawView() override;

    // A set-up canvas, or nullptr when its GL buffers cannot be created.
    static std::unique_ptr<OVDrawView> create(QSizeF canvasSize, QWidget *parent = nullptr);
    bool isValid() const { return m_valid; }

    OVDrawViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(OVDrawViewDelegate *delegate) { m_delegate = delegate; }

    // ---- Geometry
    void updateScaleInfo();
    QSizeF scale() const;
    bool needScale() const;
    QSizeF outScale() const;
    QSizeF bufferSize() const;
    // A view point in canvas coordinates (rounded, single precision).
    QPointF canvasPoint(QPointF viewPoint) const;
    void lock() {}
    void unlock() {}

    // ---- Clearing
    void clear();
    void clearOnline(bool online);
    void clearESBufferOnline(bool online);
    void clearExtenBuffer();
    void clearSubBuffer();
    void clearSmudgeBuffer();

    // ---- Steps shared by strokes, stamps and shapes
    QRectF drawPoints(const LPPoint *points, unsigned count, int layerType = 1);
    void drawPoint(QPointF point, float size);
    void updateImage(bool online);
    void updateImage(bool online, bool smudge);
    void updateBGImage(const std::optional<QByteArray> &snapshot);
    void resetWithRenderRect(QRectF rect);
    void updateSmudgeBGTexture();
    bool isSmudgeType() const;
    bool needRepeatedlyRender() const;
    bool needColorTendency() const;
    bool isLining() const { return !m_lineFinish && m_lineMove && m_moveCount > 4; }
    bool edited() const { return m_edited; }

    QRectF updateRect() const { return m_updateRect; }
    QRectF lineRenderRect() const { return m_lineRenderRect; }
    QRectF subLineRenderRect() const { return m_subLineRenderRect; }
    QRectF smudgeRenderRect() const { return m_smudgeRenderRect; }
    QRectF tempRect() const { return m_tempRect; }
    void setTempRect(QRectF rect) { m_tempRect = rect; }

    // ---- Strokes (view coordinates; pressure and altitude -1 = none)
    void drawingWithBeginPoint(QPointF point, float pressure, float altitude, bool online);
    void drawingWithBeginPoint(QPointF point) { drawingWithBeginPoint(point, -1, -1, true); }
    void drawingWithBeginPoint(QPointF point, float pressure, float altitude) { drawingWithBeginPoint(point, pressure, altitude, true); }
    void drawingWithBeginPoint(QPointF point, bool online) { drawingWithBeginPoint(point, -1, -1, online); }
    void drawingWithBeginPoint(QPointF point, float pressure, bool online) { drawingWithBeginPoint(point, pressure, -1, online); }
    void drawingWithMoveToPoint(QPointF point, float pressure, float altitude, bool online);
    void drawingWithMoveToPoint(QPointF point) { drawingWithMoveToPoint(point, -1, -1, true); }
    void drawingWithMoveToPoint(QPointF point, float pressure, float altitude) { drawingWithMoveToPoint(point, pressure, altitude, true); }
    void drawingWithMoveToPoint(QPointF point, bool online) { drawingWithMoveToPoint(point, -1, -1, online); }
    void drawingWithMoveToPoint(QPointF point, float pressure, bool online) { drawingWithMoveToPoint(point, pressure, -1, online); }
    void drawingWithEndPoint(QPointF point, float pressure, float altitude, bool online);
    void drawingWithEndPoint(QPointF point) { drawingWithEndPoint(point, -1, -1, true); }
    void drawingWithEndPoint(QPointF point, float pressure) { drawingWithEndPoint(point, pressure, -1, true); }
    void drawingWithEndPoint(QPointF point, float pressure, float altitude) { drawingWithEndPoint(point, pressure, altitude, true); }
    void drawingWithEndPoint(QPointF point, bool online) { drawingWithEndPoint(point, -1, -1, online); }
    void drawingWithEndPoint(QPointF point, float pressure, bool online) { drawingWithEndPoint(point, pressure, -1, online); }

    // One pointer path for mouse and tablet (view coordinates): press,
    // drag, release with the drop rule of short strokes.
    void pointerBegin(QPointF viewPoint, float pressure, float altitude);
    void pointerMove(QPointF viewPoint, float pressure, float altitude);
    void pointerCancel(QPointF viewPoint, float pressure, float altitude);
    // Trackpad touches, for hosts that deliver them; a touch stroke and a
    // pointer stroke exclude each other.
    void touchBegin(QPointF viewPoint, float pressure, float altitude);
    void touchMove(QPointF viewPoint, float pressure, float altitude);
    void touchEnd(QPointF viewPoint, float pressure, float altitude);
    void touchCancel(QPointF viewPoint, float pressure, float altitude);

    bool lineFinish() const { return m_lineFinish; }
    void setLineFinish(bool value) { m_lineFinish = value; }
    bool lineMove() const { return m_lineMove; }
    void setLineMove(bool value) { m_lineMove = value; }
    uint64_t moveCount() const { return m_moveCount; }
    void setMoveCount(uint64_t value) { m_moveCount = value; }
    QPointF lastPoint() const { return m_lastPoint; }
    void setLastPoint(QPointF value) { m_lastPoint = value; }
    bool canAddPoint() const { return m_canAddPoint; }
    void setCanAddPoint(bool value) { m_canAddPoint = value; }
    bool normalMoing() const { return m_normalMoing; }
    void setNormalMoing(bool value) { m_normalMoing = value; }
    bool digitPenMoving() const { return m_digitPenMoving; }
    void setDigitPenMoving(bool value) { m_digitPenMoving = value; }

    // ---- Shape recognition (switched on with setEnableRecogition). The
    // points of the stroke in progress, in recognition units.
    const QVariantList &points() const { return m_recognition.points(); }
    // Paints a recognised shape as a stroke of the current brush (both
    // layers when the sub line is on) and composites it; the caller commits.
    // False, painting nothing, when the shape's code is never drawn or its
    // shapesMark bit is clear. The caller keeps the shape's point array.
    bool drawShape(const RecognitionResult &shape) override;
    // Releases the point array of a fold line (code 6); nothing otherwise.
    static void freeShapeMemory(RecognitionResult &shape) { releaseShapeMemory(shape); }

    // ---- Pictures (rectangles in view coordinates unless "Buffer")
    QImage image();
    QImage imageWithRect(QRectF rect);
    QImage newCGImageWithRect(QRectF rect);
    void readData(void *buffer, QRectF rect);
    void readDataBufferRect(void *buffer, QRectF rect);

    void drawImage(const QImage &image, QRectF rect, bool isUndo = false);
    void drawImage(const QImage &image, QSizeF size, QPointF center, float radian, bool isUndo = false);
    void drawImage(const QImage &image, QSizeF size, QPointF center, float radian, QPointF anchorPoint);
    void drawData(const void *bytes, QSizeF dataSize, QRectF rect, bool isUndo = false);
    void drawData(const void *bytes, QSizeF dataSize, QSizeF size, QPointF center, float radian, bool isUndo = false);
    void setImage(const QImage &image, QRectF rect, bool isUndo = false);
    void setImage(const QImage &image, QSizeF size, QPointF center, float radian, bool isUndo = false);
    void setImageInBufferRect(const QImage &image, QRectF rect, bool isUndo = true);
    void setImageInBufferSize(const QImage &image, QSizeF size, QPointF center, float radian, bool isUndo);
    void setData(const void *bytes, QSizeF dataSize, QRectF rect, bool isUndo = false);
    void setData(const void *bytes, QSizeF dataSize, QSizeF size, QPointF center, float radian, bool isUndo = false);

    bool neglectTextureUpdate() const { return m_neglectTextureUpdate; }
    void setNeglectTextureUpdate(bool value) { m_neglectTextureUpdate = value; }
    bool globalScissor() const { return m_globalScissor; }
    void setGlobalScissor(bool value) { m_globalScissor = value; }
    QRectF scissorRect() const { return m_scissorRect; }
    void setScissorRect(QRectF rect) { m_scissorRect = rect; }

    // ---- Undo history
    std::optional<QByteArray> loadUndoManager();
    std::optional<QByteArray> resetUndoManager();
    std::optional<QByteArray> markAction();
    std::optional<QByteArray> undo();
    std::optional<QByteArray> redo();
    bool canUndo() const;
    bool canRedo() const;
    QImage currentImage();
    const QByteArray &curImageData() const { return m_curImageData; }
    QString tempDirectory() const;
    void setTempDirectory(const QString &path);
    bool autoMark() const { return m_autoMark; }
    void setAutoMark(bool value) { m_autoMark = value; }
    float markTimeInterval() const { return m_markTimeInterval; }
    void setMarkTimeInterval(float value) { m_markTimeInterval = value; }

    // ---- Brushes: resetParams() (inherited) gives every brush property its
    // default; the others apply a parameter list or the last brush of a
    // brush file after that reset. False, brush unchanged, when there is no
    // list or the file cannot be read or holds no brush.
    bool resetWithParams(const std::optional<QVariantList> &params, int32_t version);
    bool resetWithOBRPath(const QString &path);

    // ---- Brush properties: basic
    int32_t brushType() const override { return m_brushType; }
    void setBrushType(int32_t value) override;
    int32_t blendType() const override { return m_blendType; }
    void setBlendType(int32_t value) override;
    QString blendFragmentShaderString() const override { return m_blendFragmentShaderString; }
    void setBlendFragmentShaderString(const QString &value) override;
    QColor renderColor() const override { return m_renderColor; }
    void setRenderColor(const QColor &value) override;
    QColor backRenderColor() const override { return m_backRenderColor; }
    void setBackRenderColor(const QColor &value) override;
    float opacity() const override { return m_opacity; }
    void setOpacity(float value) override;
    float flow() const override { return m_flow; }
    void setFlow(float value) override;
    float radius() const override { return m_radius; }
    void setRadius(float value) override;
    uint64_t trackNum() const override { return m_trackNum; }
    void setTrackNum(uint64_t value) override;
    int32_t lineProcessType() const override { return m_lineProcessType; }
    void setLineProcessType(int32_t value) override;
    bool colorFul() const override { return m_colorFul; }
    void setColorFul(bool value) override;

    // Smudge
    float moistQuantity() const override { return m_moistQuantity; }
    void setMoistQuantity(float value) override;
    float loadQuantity() const override { return m_loadQuantity; }
    void setLoadQuantity(float value) override;
    float mixQuantity() const override { return m_mixQuantity; }
    void setMixQuantity(float value) override;
    bool smudgeControl() const override { return m_smudgeControl; }
    void setSmudgeControl(bool value) override;
    float smudgeControlValue() const override { return m_smudgeControlValue; }
    void setSmudgeControlValue(float value) override;

    // Tip
    int32_t textureType() const override { return m_textureType; }
    void setTextureType(int32_t value) override;
    float hardness() const override { return m_hardness; }
    void setHardness(float value) override;
    float textureControlValue() const override { return m_textureControlValue; }
    void setTextureControlValue(float value) override;
    QList<QImage> textureImages() const override { return m_textureImages; }
    void setTextureImages(const QList<QImage> &value) override;
    bool flipX() const override { return m_flipX; }
    void setFlipX(bool value) override;
    bool flipY() const override { return m_flipY; }
    void setFlipY(bool value) override;
    bool needMaskTexture() const override { return m_needMaskTexture; }
    void setNeedMaskTexture(bool value) override;
    float maskScale() const override { return m_maskScale; }
    void setMaskScale(float value) override;
    QImage maskImage() const override { return m_maskImage; }
    void setMaskImage(const QImage &value) override;

    // Stroke engine
    bool pointsDistanceEnabled() const override { return m_pointsDistanceEnabled; }
    void setPointsDistanceEnabled(bool value) override;
    float pointsDistance() const override { return m_pointsDistance; }
    void setPointsDistance(float value) override;
    bool smoothEnabled() const override { return m_smoothEnabled; }
    void setSmoothEnabled(bool value) override;
    float speedSencitive() const override { return m_speedSencitive; }
    void setSpeedSencitive(float value) override;
    float sensitivity() const override { return m_sensitivity; }
    void setSensitivity(float value) override;
    float minRadius() const override { return m_minRadius; }
    void setMinRadius(float value) override;
    float maxRadius() const override { return m_maxRadius; }
    void setMaxRadius(float value) override;
    float startRadius() const override { return m_startRadius; }
    void setStartRadius(float value) override;
    float endRadius() const override { return m_endRadius; }
    void setEndRadius(float value) override;
    float strokeControlValue() const override { return m_strokeControlValue; }
    void setStrokeControlValue(float value) override;
    float radiusTingle() const override { return m_radiusTingle; }
    void setRadiusTingle(float value) override;
    LPControlParams radiusControl() const override { return m_radiusControl; }
    void setRadiusControl(LPControlParams value) override;

    // Dab dynamics
    bool disTwoAxes() const override { return m_disTwoAxes; }
    void setDisTwoAxes(bool value) override;
    float distribution() const override { return m_distribution; }
    void setDistribution(float value) override;
    LPControlParams distributionControl() const override { return m_distributionControl; }
    void setDistributionControl(LPControlParams value) override;
    float distributionCount() const override { return m_distributionCount; }
    void setDistributionCount(float value) override;
    float distributionCountTingle() const override { return m_distributionCountTingle; }
    void setDistributionCountTingle(float value) override;
    LPControlParams distributionCountControl() const override { return m_distributionCountControl; }
    void setDistributionCountControl(LPControlParams value) override;
    float radian() const override { return m_radian; }
    void setRadian(float value) override;
    bool startRadianEnable() const override { return m_startRadianEnable; }
    void setStartRadianEnable(bool value) override;
    bool moveRadianEnable() const override { return m_moveRadianEnable; }
    void setMoveRadianEnable(bool value) override;
    bool flipXTingle() const override { return m_flipXTingle; }
    void setFlipXTingle(bool value) override;
    bool flipYTingle() const override { return m_flipYTingle; }
    void setFlipYTingle(bool value) override;
    float radianTingle() const override { return m_radianTingle; }
    void setRadianTingle(float value) override;
    LPControlParams radianControl() const override { return m_radianControl; }
    void setRadianControl(LPControlParams value) override;
    float roundness() const override { return m_roundness; }
    void setRoundness(float value) override;
    float roundnessTingle() const override { return m_roundnessTingle; }
    void setRoundnessTingle(float value) override;
    float minRoundness() const override { return m_minRoundness; }
    void setMinRoundness(float value) override;
    LPControlParams roundnessControl() const override { return m_roundnessControl; }
    void setRoundnessControl(LPControlParams value) override;
    float minFlow() const override { return m_minFlow; }
    void setMinFlow(float value) override;
    float maxFlow() const override { return m_maxFlow; }
    void setMaxFlow(float value) override;
    float flowTingle() const override { return m_flowTingle; }
    void setFlowTingle(float value) override;
    LPControlParams flowControl() const override { return m_flowControl; }
    void setFlowControl(LPControlParams value) override;
    float decay() const override { return m_decay; }
    void setDecay(float value) override;
    bool textureTingleEnabled() const override { return m_textureTingleEnabled; }
    void setTextureTingleEnabled(bool value) override;
    LPControlParams textureControl() const override { return m_textureControl; }
    void setTextureControl(LPControlParams value) override;
    float colorTingle() const override { return m_colorTingle; }
    void setColorTingle(float value) override;
    LPControlParams colorControl() const override { return m_colorControl; }
    void setColorControl(LPControlParams value) override;
    float hueTingle() const override { return m_hueTingle; }
    void setHueTingle(float value) override;
    float saturationTingle() const override { return m_saturationTingle; }
    void setSaturationTingle(float value) override;
    float brightnessTingle() const override { return m_brightnessTingle; }
    void setBrightnessTingle(float value) override;

    // Sub line
    bool repeatedlyRenderEnabled() const override { return m_repeatedlyRenderEnabled; }
    void setRepeatedlyRenderEnabled(bool value) override;
    QImage slTextureImage() const override { return m_slTextureImage; }
    void setSlTextureImage(const QImage &value) override;
    float slRadius() const override { return m_slRadius; }
    void setSlRadius(float value) override;
    float slPointsDistance() const override { return m_slPointsDistance; }
    void setSlPointsDistance(float value) override;
    float slDistribution() const override { return m_slDistribution; }
    void setSlDistribution(float value) override;
    bool slDistbTwoAxes() const override { return m_slDistbTwoAxes; }
    void setSlDistbTwoAxes(bool value) override;
    float slDistbCount() const override { return m_slDistbCount; }
    void setSlDistbCount(float value) override;
    uint64_t slRadiusRelationType() const override { return m_slRadiusRelationType; }
    void setSlRadiusRelationType(uint64_t value) override;
    float relationValue() const override { return m_relationValue; }
    void setRelationValue(float value) override;

    // Behaviour switches
    bool isDebug() const { return m_isDebug; }
    void setIsDebug(bool value);
    bool enableRecogition() const { return m_recognition.enableRecogition(); }
    void setEnableRecogition(bool value);
    // Canvas pixels per recognition unit; values that are not positive and
    // finite are ignored.
    float recogPointScale() const { return m_recognition.recogPointScale(); }
    void setRecogPointScale(float value) { m_recognition.setRecogPointScale(value); }
    // Bits of the shapes that may be drawn (see CanvasRecognition).
    uint64_t shapesMark() const { return m_recognition.shapesMark(); }
    void setShapesMark(uint64_t value) { m_recognition.setShapesMark(value); }
    bool adjustCancelLine() const { return m_adjustCancelLine; }
    void setAdjustCancelLine(bool value) { m_adjustCancelLine = value; }
    bool needCancelLine() const { return m_needCancelLine; }
    void setNeedCancelLine(bool value) { m_needCancelLine = value; }
    bool enableDevicePress() const { return m_enableDevicePress; }
    void setEnableDevicePress(bool value) { m_enableDevicePress = value; }
    float normalPress() const { return m_normalPress; }
    void setNormalPress(float value) { m_normalPress = value; }

    // Read-only access to the parts, for renderers' callers and tests.
    ESContext *esContext() const { return m_context.get(); }
    ESImageRender *esRender() const { return m_esRender.get(); }
    ESLineRender *extenRender() const { return m_extenRender.get(); }
    ESLineRender *subRender() const { return m_subRender.get(); }
    ESSmudgeRender *smudgeRender() const { return m_smudgeRender.get(); }
    const LPParaObj *lineParaObj() const { return m_lineParaObj.get(); }
    const LPParaObj *subLineParaObj() const { return m_subLineParaObj.get(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void tabletEvent(QTabletEvent *event) override;

private:
    void setUp(QSizeF canvasSize);
    void setUpParameterBlocks();
    void selectLineBlock();
    void selectSubLineBlock();
    void regenerateTip();
    void applyTip(const QImage &tip);
    void deriveSubLineRadius();
    void deriveRelationValue();
    void setSubLineBlockRadius(float value);
    void setBothBlocks(int32_t id, float value);
    void restoreCompositing();
    QByteArray readWholeCanvas();
    void requestDisplay(QRectF canvasRect);
    QRectF drawLaidDabs(bool subLine, bool skipFirst, bool takeDabs);
    void beginStroke(QPointF viewPoint, float pressure, float altitude);
    void moveStroke(QPointF viewPoint, float pressure, float altitude);
    bool touchStrokeGoesOn();
    void showSnapshot(const QByteArray &pixels);
    void finishStroke(QPointF viewPoint, float pressure, float altitude);
    void stampImage(const QImage *image, const void *bytes, QSizeF dataSize, QSizeF size, QPointF center,
                    float radian, bool isUndo, bool replace, bool convert);
    void endWithRecognition(QPointF canvas);
    void finishWithoutDrawing(QPointF viewPoint);
    void historyDidUpdateUndoStatus(bool canUndo) override;
    void historyDidUpdateRedoStatus(bool canRedo) override;

    bool m_valid = false;
    std::unique_ptr<ESContext> m_context;
    std::unique_ptr<ESImageRender> m_esRender;
    std::unique_ptr<ESLineRender> m_extenRender;
    std::unique_ptr<ESLineRender> m_subRender;
    std::unique_ptr<ESSmudgeRender> m_smudgeRender;
    std::unique_ptr<LPParaObj> m_lineParaObj;
    std::unique_ptr<LPParaObj> m_subLineParaObj;
    std::unique_ptr<CanvasPaintState> m_paintState;
    std::unique_ptr<TexturesTool> m_textureTool;
    std::unique_ptr<CanvasHistory> m_undoManager;
    CanvasRecognition m_recognition;
    QByteArray m_curImageData;
    QByteArray m_buffer;
    OVDrawViewDelegate *m_delegate = nullptr;

    // The scale follows the widget's size; a hidden widget gets no resize
    // events, so the size it was computed for is kept and checked on use.
    void syncScale() const;
    mutable QSize m_scaledFrame;
    mutable QSizeF m_scale{1, 1};
    mutable QSizeF m_outScale{1, 1};
    mutable bool m_needScale = false;

    QRectF m_updateRect;
    QRectF m_lineRenderRect;
    QRectF m_subLineRenderRect;
    QRectF m_smudgeRenderRect;
    QRectF m_tempRect;
    bool m_edited = false;

    QPointF m_lastRenderObject;
    bool m_isAppendLine = false;
    bool m_lineFinish = true;
    bool m_lineMove = false;
    uint64_t m_moveCount = 0;
    QPointF m_lastPoint;
    bool m_canAddPoint = false;
    bool m_isProcess = false;
    double m_lastProcessTime = 0;
    bool m_normalMoing = false;
    bool m_digitPenMoving = false;

    bool m_neglectTextureUpdate = false;
    bool m_globalScissor = false;
    QRectF m_scissorRect;

    bool m_autoMark = false;
    float m_markTimeInterval = 0;
    double m_preTimeInterval = 0;

    int32_t m_brushType = 0;
    int32_t m_blendType = 0;
    QString m_blendFragmentShaderString;
    QColor m_renderColor;
    QColor m_backRenderColor;
    float m_opacity = 0;
    float m_flow = 0;
    float m_radius = 0;
    uint64_t m_trackNum = 0;
    int32_t m_lineProcessType = 0;
    bool m_colorFul = false;
    float m_moistQuantity = 0;
    float m_loadQuantity = 0;
    float m_mixQuantity = 0;
    bool m_smudgeControl = false;
    float m_smudgeControlValue = 0;
    int32_t m_textureType = 0;
    float m_hardness = 0;
    float m_textureControlValue = 0;
    QList<QImage> m_textureImages;
    bool m_flipX = false;
    bool m_flipY = false;
    bool m_needMaskTexture = false;
    float m_maskScale = 0;
    QImage m_maskImage;
    bool m_pointsDistanceEnabled = false;
    float m_pointsDistance = 0;
    bool m_smoothEnabled = false;
    float m_speedSencitive = 0;
    float m_sensitivity = 0;
    float m_minRadius = 0;
    float m_maxRadius = 0;
    float m_startRadius = 0;
    float m_endRadius = 0;
    float m_strokeControlValue = 0;
    float m_radiusTingle = 0;
    LPControlParams m_radiusControl{};
    bool m_disTwoAxes = false;
    float m_distribution = 0;
    LPControlParams m_distributionControl{};
    float m_distributionCount = 0;
    float m_distributionCountTingle = 0;
    LPControlParams m_distributionCountControl{};
    float m_radian = 0;
    bool m_startRadianEnable = false;
    bool m_moveRadianEnable = false;
    bool m_flipXTingle = false;
    bool m_flipYTingle = false;
    float m_radianTingle = 0;
    LPControlParams m_radianControl{};
    float m_roundness = 0;
    float m_roundnessTingle = 0;
    float m_minRoundness = 0;
    LPControlParams m_roundnessControl{};
    float m_minFlow = 0;
    float m_maxFlow = 0;
    float m_flowTingle = 0;
    LPControlParams m_flowControl{};
    float m_decay = 0;
    bool m_textureTingleEnabled = false;
    LPControlParams m_textureControl{};
    float m_colorTingle = 0;
    LPControlParams m_colorControl{};
    float m_hueTingle = 0;
    float m_saturationTingle = 0;
    float m_brightnessTingle = 0;
    bool m_repeatedlyRenderEnabled = false;
    QImage m_slTextureImage;
    float m_slRadius = 0;
    float m_slPointsDistance = 0;
    float m_slDistribution = 0;
    bool m_slDistbTwoAxes = false;
    float m_slDistbCount = 0;
    uint64_t m_slRadiusRelationType = 0;
    float m_relationValue = 0;
    bool m_isDebug = false;
    bool m_adjustCancelLine = false;
    bool m_needCancelLine = false;
    bool m_enableDevicePress = false;
    float m_normalPress = 0;
};

} // namespace strokara

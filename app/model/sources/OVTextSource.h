#pragma once
// A text (type 4). Its style lives in the parameter record; a new text has
// "Helvetica" 18, white letters, a red outline of thickness 0, alignment 0
// and text opacity 1. Main thread only.

#include "app/model/sources/OVSource.h"

#include <memory>

class SourceFactory;

class OVTextSource : public OVSource {
    Q_OBJECT
    Q_PROPERTY(qint32 animationTextType READ animationTextType WRITE setAnimationTextType NOTIFY animationTextTypeChanged)
    friend class OVSource;

public:
    static std::shared_ptr<OVTextSource> init();
    static std::shared_ptr<OVTextSource> initWithSourceInfo(const QVariantMap &info);
    static std::shared_ptr<OVTextSource> initWithCoder(const SourceCoder &coder,
                                                       const ProjectContextPtr &project = nullptr);
    // Registers the kind for the type 4 and its class name.
    static void registerKind(SourceFactory &factory);

    const RecordLayout &recordLayout() const override;
    void encodeWithCoder(SourceCoder &coder) const override;
    QString archiveClassName() const override;
    std::shared_ptr<OVSource> copy() const override;

    QString text() const { return m_text; }
    void setText(const QString &value);
    qint32 animationTextType() const { return m_animationTextType; }
    void setAnimationTextType(qint32 value);

signals:
    void textChanged(const QString &value);
    void animationTextTypeChanged(qint32 value);

protected:
    OVTextSource() = default;
    void constructInit() override;
    void readSourceInfo(const QVariantMap &info) override;
    bool readCoder(const SourceCoder &coder) override;
    std::shared_ptr<OVSource> makeSameKind() const override;

private:
    QString m_text;
    qint32 m_animationTextType = 0;
};

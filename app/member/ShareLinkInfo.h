#pragma once
// A share-link record of the data center read through named accessors.
// Object accessors give the stored value (a null string when absent); the
// flags are the values' truth, false when absent. Any thread.

#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVariantMap>

class ShareLinkInfo {
public:
    explicit ShareLinkInfo(QVariantMap record) : m_record(std::move(record)) {}

    QVariant updatedDateNumber() const { return m_record.value(QStringLiteral("updated_at_s")); }
    QString url() const { return text("url"); }
    QString urlToken() const { return text("url_token"); }
    QString category() const { return text("category"); }
    QString projectID() const { return text("project_id"); }
    QString projectName() const { return text("project_name"); }
    bool isProcessing() const { return flag(m_record, "processing"); }
    bool isInvalid() const { return flag(m_record, "invalid"); }
    bool isShareWithPDF() const;

private:
    QString text(const char *key) const;
    static bool flag(const QVariantMap &map, const char *key);

    QVariantMap m_record;
};

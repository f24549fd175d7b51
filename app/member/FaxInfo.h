#pragma once
// A fax record of the data center read through named accessors: the send
// details under "data", the record's own fields at the top. Text accessors
// give the value's text form (numbers in decimal) and a null string when the
// value is absent. Any thread.

#include <QtCore/QString>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

class FaxInfo {
public:
    explicit FaxInfo(QVariantMap record) : m_record(std::move(record)) {}

    QString registerID() const { return dataText("registerID"); }
    QString faxID() const { return dataText("faxID"); }
    QString faxSendStatus() const { return dataText("sentstatus"); }
    QString faxDate() const { return dataText("date"); }
    qint64 faxPagesCount() const;
    QVariantList faxRecipient() const;
    QString faxFileName() const { return dataText("filename"); }
    QString faxSendErrorCode() const { return dataText("sendErrorCode"); }
    QString faxFileProjectID() const { return dataText("fileProjectID"); }
    QString recordID() const { return text(m_record, "id"); }
    QString recordStatus() const { return text(m_record, "status"); }
    QString recordUpdatedDate() const { return text(m_record, "updated_at"); }
    QString recordAppAgent() const { return text(m_record, "app_agent"); }
    QString recordType() const { return text(m_record, "type"); }

    // "created" 1, "processing" 2, "success" 3, "failed" 4, "refund" 5, else 0.
    uint faxStatus() const;
    // The integer value of the send status; -1 without one.
    int sendStatus() const;
    // 97 to 111 as given; no code or any other text: 97.
    uint sendErrorCode() const;

private:
    static QString text(const QVariantMap &map, const char *key);
    QString dataText(const char *key) const;
    QVariantMap data() const;

    QVariantMap m_record;
};

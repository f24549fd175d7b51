/*
 * Project queries are forwarded to the document held by reference, so answers follow its current
 * state.
 */
#include "app/model/document/DocumentProjectContext.h"

#include "app/model/document/VideoDataManager.h"
#include "app/model/sources/OVSource.h"

DocumentProjectContext::DocumentProjectContext(VideoDataManager &document)
    : m_document(document)
{
}

double DocumentProjectContext::currentProjectScale() const
{
    return static_cast<double>(m_document.scale());
}

qint64 DocumentProjectContext::currentFPS() const
{
    return m_document.frameRate();
}

QVariantMap DocumentProjectContext::transitionInfoWithSource(const OVSource &source) const
{
    // The document takes a shared pointer, recovered here from the record itself; a record that no
    // shared_ptr owns gets an empty map.
    const auto shared = std::const_pointer_cast<OVSource>(source.weak_from_this().lock());
    return shared ? m_document.transitionInfoWithSource(shared) : QVariantMap();
}

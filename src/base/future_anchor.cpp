#include "base/future_anchor.h"

#include <QObject>

QObject *futureAnchor()
{
    // Never deleted on purpose: it must outlive every pending future.
    static QObject *anchor = new QObject;
    return anchor;
}

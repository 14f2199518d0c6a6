// Headers nearly every unit of the program, its tools and its tests reads,
// compiled once per target instead of once per source file. Only outside
// headers belong here: a project header would make every unit rebuild when
// it changes. Units still include what they use. No application header:
// QGuiApplication and QApplication redefine qApp for every unit that sees them.
// No widget header either: the layers below the holders link no Widgets; the
// holders' header adds them (ZORVI_WIDGET_PCH_HEADERS) for the layers above.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include <QtCore/QByteArray>
#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFuture>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QPromise>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include "precompiled_instances.h"

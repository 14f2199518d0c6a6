#include "back_office.h"

// "/storage/images/{name}": pictures of products, categories and logos. Every
// name ending in ".png" is a 40 x 20 picture except "missing.png" (404).
void registerImageRoutes(BackOffice &bo)
{
    bo.route(QStringLiteral("GET"), QStringLiteral("/storage/images/{}"),
             [](BackOffice &, const BackOffice::Request &request) {
                 const QString &name = request.args.value(0);
                 if (!name.endsWith(QLatin1String(".png")) || name == QLatin1String("missing.png"))
                     return BackOffice::Response{404, BackOffice::Json{{"message", "Not Found"}}, {}};
                 static const QByteArray picture = QByteArray::fromBase64(
                     "iVBORw0KGgoAAAANSUhEUgAAACgAAAAUCAIAAABwJOjsAAAAJElEQVR42mM4oaExIIhh1OJRi0ctHrV41OJRi0ctHrV45FgMAK3q"
                     "ay6V2IhYAAAAAElFTkSuQmCC");
                 return BackOffice::Response{200, {}, picture};
             },
             false);
}

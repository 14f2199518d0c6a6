#pragma once

#include <QByteArray>
#include <memory>
#include "base/json_value.h"
#include <utility>

// A parsed reply body, shared and never changed. A reply is handed from
// continuation to continuation by value, and a catalogue page parsed into
// hundreds of megabytes of values must not be copied at every hand-over
// (nor on the UI thread): copies share the one value parsed on the worker.
class SharedJson
{
public:
    SharedJson() = default;
    SharedJson(Json value) : _value(std::make_shared<const Json>(std::move(value))) {}
    SharedJson(std::nullptr_t) {}
    explicit SharedJson(std::shared_ptr<const Json> value) : _value(std::move(value)) {}

    const Json &get() const { return _value ? *_value : null(); }
    operator const Json &() const { return get(); }
    const Json &operator*() const { return get(); }
    const Json *operator->() const { return &get(); }
    template <typename Key>
    const Json &operator[](Key &&key) const
    {
        return get()[std::forward<Key>(key)];
    }

private:
    static const Json &null()
    {
        static const Json value;
        return value;
    }

    std::shared_ptr<const Json> _value;
};

// A reply of the back office: its status and its body decoded as JSON
// (null when the body is empty or not JSON). The bytes are kept in `raw`
// only for a body that is not JSON (an error page): a big reply read as
// JSON is held once, as its value.
struct ApiReply
{
    int status = 0;
    SharedJson body;
    QByteArray raw;
    qsizetype bytes = 0; // the body's size as received
    bool bodyIsJson = false;
};

#pragma once

// Small payload records that travel by address, together with a command id,
// through the main frame's dispatch. The sender keeps the record on its stack
// for the duration of the synchronous dispatch; the handler of the id knows
// which record type to expect and must not keep the pointer.
//
// Every record ends with an opaque user pointer that the sender may fill for
// the handler and that the record itself never touches.

#include <quillon/quillon_global.h>

#include <QString>

namespace NS_UTLib {

struct TMsgObj_queryExist
{
    TMsgObj_queryExist(bool answer, void* user)
        : m_answer(answer)
        , m_user(user)
    {
    }

    bool m_answer;
    void* m_user;
};

struct TMsgObj_uint64
{
    TMsgObj_uint64(unsigned long long value, void* user)
        : m_value(value)
        , m_user(user)
    {
    }

    unsigned long long m_value;
    void* m_user;
};

struct TMsgObj_string
{
    TMsgObj_string(QString const& text, void* user)
        : m_text(text)
        , m_user(user)
    {
    }

    QString m_text;
    void* m_user;
};

struct TMsgObj_wndctl
{
    TMsgObj_wndctl(int code, QString const& first, QString const& second, void* user)
        : m_code(code)
        , m_first(first)
        , m_second(second)
        , m_user(user)
    {
    }

    int m_code;
    QString m_first;
    QString m_second;
    void* m_user;
};

struct TMsgObj_logctl
{
    TMsgObj_logctl(QString const& first, QString const& second, void* user)
        : m_first(first)
        , m_second(second)
        , m_user(user)
    {
    }

    QString m_first;
    QString m_second;
    void* m_user;
};

struct TMsgObj_sysctl
{
    // The code is always 0 when built; a handler may set it as its answer.
    TMsgObj_sysctl(QString const& first, QString const& second, void* user)
        : m_code(0)
        , m_first(first)
        , m_second(second)
        , m_user(user)
    {
    }

    int m_code;
    QString m_first;
    QString m_second;
    void* m_user;
};

struct TMsgObj_appctl
{
    TMsgObj_appctl(QString const& first, QString const& second, void* user)
        : m_first(first)
        , m_second(second)
        , m_user(user)
    {
    }

    QString m_first;
    QString m_second;
    void* m_user;
};

struct TMsgObj_flsctl
{
    TMsgObj_flsctl(unsigned int code, QString const& first, QString const& second, void* user)
        : m_code(code)
        , m_first(first)
        , m_second(second)
        , m_user(user)
    {
    }

    unsigned int m_code;
    QString m_first;
    QString m_second;
    void* m_user;
};

// An object that supplies a path, with an optional tag telling which one.
class QUILLON_EXPORT TPathProvider
{
public:
    virtual ~TPathProvider();

    virtual QString getPath() const = 0;
    virtual QString getTag() const;
};

} // namespace NS_UTLib

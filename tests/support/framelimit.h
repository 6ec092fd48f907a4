#pragma once

// Lowers the most entries a log record holds while it lives, so that a test
// reaches the refusal of a too-large log with a file of a few lines.

#include <pandrel/bscanrawrecord.h>

class TFrameLimit
{
public:
    explicit TFrameLimit(int limit)
        : m_before(NS_Pandrel::RBscanRawrecord::frameLimit())
    {
        NS_Pandrel::RBscanRawrecord::setFrameLimit(limit);
    }
    ~TFrameLimit() { NS_Pandrel::RBscanRawrecord::setFrameLimit(m_before); }
    TFrameLimit(TFrameLimit const&) = delete;
    TFrameLimit& operator=(TFrameLimit const&) = delete;

private:
    int m_before;
};

#pragma once

#include <QStringList>

class AppContext;

// A data set of one part's figures with an operator signed in over it, lent to the figures of another
// part on the same data. Every message its prompter was asked to show is kept.
class BenchWorkstation {
public:
    virtual ~BenchWorkstation() = default;
    virtual AppContext &context() = 0;
    virtual QStringList messages() const = 0;
};

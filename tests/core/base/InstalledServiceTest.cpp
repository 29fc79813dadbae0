#include "core/base/InstalledService.h"

#include <gtest/gtest.h>

namespace
{
class IGreeter
{
public:
    virtual int Greet() = 0;

protected:
    ~IGreeter() = default;
};

class CNoGreeter final : public IGreeter
{
public:
    int Greet() override { return 0; }
};

class CCountingGreeter final : public IGreeter
{
public:
    int Greet() override { return ++m_greetings; }
    int m_greetings = 0;
};

CNoGreeter GNoGreeter;
constinit TInstalledService<IGreeter> GGreeter{GNoGreeter};

int NoAnswer(int) { return -1; }
int Double(int value) { return 2 * value; }
constinit TInstalledService<int(int)> GAnswer{NoAnswer};
} // namespace

TEST(InstalledService, AnswersTheDefaultUntilOneIsInstalled)
{
    EXPECT_EQ(&GGreeter.Get(), &GNoGreeter);
    EXPECT_FALSE(GGreeter.IsInstalled());
    EXPECT_EQ(GGreeter.Get().Greet(), 0);
}

TEST(InstalledService, SwapsAServiceAndPutsItBack)
{
    CCountingGreeter first;
    CCountingGreeter second;
    IGreeter& replaced = GGreeter.Install(first);
    EXPECT_EQ(&replaced, &GNoGreeter);
    EXPECT_TRUE(GGreeter.IsInstalled());
    EXPECT_EQ(GGreeter.Get().Greet(), 1);

    // A nested swap answers the outer one, which puts it back.
    IGreeter& outer = GGreeter.Install(second);
    EXPECT_EQ(&outer, &first);
    EXPECT_EQ(GGreeter.Get().Greet(), 1);
    GGreeter.Install(outer);
    EXPECT_EQ(GGreeter.Get().Greet(), 2);
    EXPECT_EQ(second.m_greetings, 1);

    GGreeter.Reset();
    EXPECT_EQ(&GGreeter.Get(), &GNoGreeter);
    EXPECT_FALSE(GGreeter.IsInstalled());
}

TEST(InstalledService, UninstallTakesOutOnlyItself)
{
    CCountingGreeter installed;
    CCountingGreeter other;
    GGreeter.Install(installed);
    GGreeter.Uninstall(other);
    EXPECT_EQ(&GGreeter.Get(), &installed);
    GGreeter.Uninstall(installed);
    EXPECT_EQ(&GGreeter.Get(), &GNoGreeter);
}

TEST(InstalledService, ServesAFunction)
{
    EXPECT_EQ(GAnswer.Get()(21), -1);
    GAnswer.Install(Double);
    EXPECT_EQ(GAnswer.Get()(21), 42);
    GAnswer.Reset();
    EXPECT_EQ(GAnswer.Get()(21), -1);
}

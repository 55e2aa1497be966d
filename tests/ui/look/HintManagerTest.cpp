/*
 * Tests HintManager, which holds prioritised hints and tells one listener the content to show.
 * push returns a Handle; releasing it, destroying it or move-assigning over it removes its hint.
 * The highest priority wins, equal priorities keep push order, and the default content shows when
 * no hint is left. The listener is told on each push, release and setDefaultContent, even when the
 * shown hint stays the same.
 */
#include "ui/look/HintManager.h"

#include <gtest/gtest.h>

namespace
{
/** A manager whose listener records the text of every hint it is told about. */
struct HintFixture : ::testing::Test
{
    HintFixture()
    {
        // The default is set before the listener; setListener calls the listener at once, so seen
        // is cleared afterwards to start each test empty.
        manager->setDefaultContent ({ "HOVER", "To see tooltips" });
        manager->setListener ([this] (const HintManager::HintContent& c) { seen.add (c.text); });
        seen.clear();
    }

    // Held by pointer so a test can destroy the manager while handles still exist.
    std::unique_ptr<HintManager> manager = std::make_unique<HintManager>();
    juce::StringArray seen;
};
} // namespace

TEST_F (HintFixture, highestPriorityWinsAndEqualPrioritiesKeepTheirPushOrder)
{
    auto a = manager->push ("HOVER", "A", 20);
    auto b = manager->push ("HOVER", "B", 30);
    auto c = manager->push ("HOVER", "C", 20);
    // C at priority 20 stays below B, yet the listener is still told, reporting B again.
    EXPECT_EQ (seen, juce::StringArray ({ "A", "B", "B" }));

    b.release();
    // With B gone, A beats C: both have priority 20 and A was pushed first.
    EXPECT_EQ (manager->getCurrentContent().text, "A");
    a.release();
    EXPECT_EQ (manager->getCurrentContent().text, "C");
    c.release();
    EXPECT_EQ (manager->getCurrentContent().text, "To see tooltips");
    EXPECT_EQ (manager->getCurrentContent().caption, "HOVER");
    EXPECT_EQ (seen, juce::StringArray ({ "A", "B", "B", "A", "C", "To see tooltips" }));
}

TEST_F (HintFixture, releaseByDestructionAndByMoveAssignment)
{
    {
        auto scoped = manager->push ("DRAG", "scoped", 20);
        EXPECT_EQ (manager->getCurrentContent().text, "scoped");
    }
    EXPECT_EQ (manager->getCurrentContent().text, "To see tooltips");

    auto h1 = manager->push ("HOVER", "first", 20);
    auto h2 = manager->push ("HOVER", "second", 20);
    EXPECT_EQ (manager->getCurrentContent().text, "first");

    seen.clear();
    // Releasing h1's "first" makes "second" the top entry, so the listener sees it once; taking
    // over h2's entry adds no further call.
    h1 = std::move (h2); // h1's old hint goes first
    EXPECT_EQ (seen, juce::StringArray ({ "second" }));
    EXPECT_TRUE (h1.isActive());
    EXPECT_FALSE (h2.isActive()); // NOLINT(bugprone-use-after-move): the moved-from handle is empty by contract

    seen.clear();
    // A moved-from handle is empty, so release does nothing and the listener is not told.
    h2.release(); // empty: nothing happens
    EXPECT_TRUE (seen.isEmpty());
    EXPECT_EQ (manager->getCurrentContent().text, "second");

    auto moved = std::move (h1); // move construction carries the hint along
    // Move construction keeps the entry in place: the shown content does not change.
    EXPECT_EQ (manager->getCurrentContent().text, "second");
    moved.release();
    EXPECT_EQ (manager->getCurrentContent().text, "To see tooltips");
}

TEST_F (HintFixture, selfMoveAssignmentKeepsTheHint)
{
    auto h = manager->push ("HOVER", "kept", 20);
    auto& alias = h;
    // Assigning a handle to itself must not release its own hint.
    h = std::move (alias);
    EXPECT_TRUE (h.isActive());
    EXPECT_EQ (manager->getCurrentContent().text, "kept");
}

TEST_F (HintFixture, releasingTwiceAndReleasingAnEntryAlreadyGoneStillTellTheListenerOnce)
{
    auto h = manager->push ("HOVER", "x", 20);
    seen.clear();
    h.release();
    // The first release empties the handle, so seen holds only the default text from one call.
    h.release(); // empty now: no second call
    EXPECT_EQ (seen, juce::StringArray ({ "To see tooltips" }));
}

TEST_F (HintFixture, aHandleOutlivingItsManagerDoesNothing)
{
    auto released = manager->push ("HOVER", "released later", 20);
    auto destroyed = std::make_unique<HintManager::Handle> (manager->push ("HOVER", "destroyed later", 30));
    auto target = manager->push ("HOVER", "move target", 10);

    // The handles outlive their manager from here on; none of them may touch it.
    manager.reset();
    EXPECT_FALSE (released.isActive());

    released.release();
    destroyed.reset();
    // Move-assigning an empty handle releases target's old entry, whose manager is gone.
    target = HintManager::Handle(); // move assignment releases the old one: a no-op too
    SUCCEED();
}

TEST (HintManager, setListenerCallsTheNewListenerAtOnceWithTheCurrentHint)
{
    HintManager manager;
    juce::StringArray seen;

    manager.setListener ([&] (const HintManager::HintContent& c) { seen.add (c.caption + "|" + c.text); });
    // Before setDefaultContent both caption and text are empty, hence "|".
    EXPECT_EQ (seen, juce::StringArray ({ "|" })); // empty default content until set

    manager.setDefaultContent ({ "HOVER", "To see tooltips" });
    EXPECT_EQ (seen[1], "HOVER|To see tooltips");

    auto h = manager.push ("CLICK | KEY E", "Export", 20);
    // Changing the default while a hint is pushed still tells the listener, and it repeats
    // "Export".
    manager.setDefaultContent ({ "HOVER", "other" }); // still shows the pushed hint
    EXPECT_EQ (seen, juce::StringArray ({ "|", "HOVER|To see tooltips", "CLICK | KEY E|Export", "CLICK | KEY E|Export" }));
}

TEST (HintManager, aListenerMayPushAndReleaseWhileBeingTold)
{
    HintManager manager;
    HintManager::Handle echo;
    int calls = 0;
    bool pushed = false;

    manager.setListener ([&] (const HintManager::HintContent& c)
    {
        ++calls;
        if (! pushed && c.text == "trigger")
        {
            pushed = true;
            // Priority 40 outranks trigger's 20, so echo shows while the listener call for trigger
            // is still running.
            echo = manager.push ("HOVER", "echo", 40); // re-entrant push from the listener
        }
    });

    auto h = manager.push ("HOVER", "trigger", 20);
    EXPECT_EQ (manager.getCurrentContent().text, "echo");
    echo.release();
    EXPECT_EQ (manager.getCurrentContent().text, "trigger");
    // Four calls: one from setListener, then trigger, echo, and the release of echo bringing
    // trigger back.
    EXPECT_EQ (calls, 4); // setListener, trigger, echo, release
}

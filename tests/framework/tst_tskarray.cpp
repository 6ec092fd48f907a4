/*
 * Checks that TTskArray starts empty with the task id it is given and holds TTskControl pointers
 * without owning them. TCountedTask raises a shared counter when destroyed. The counter therefore
 * stays at 0 after the array is deleted and reaches 1 only when the test deletes the heap task
 * itself.
 */
#include <gvxclass/tskarray.h>

#include <QtTest>

using namespace NS_GvxClass;

namespace {

// Counts its own destruction.
class TCountedTask : public TTskControl
{
public:
    explicit TCountedTask(int* destroyed)
        : m_destroyed(destroyed)
    {
    }
    // The counter pointer must outlive every task that holds it.
    ~TCountedTask() override { ++*m_destroyed; }

private:
    int* m_destroyed;
};

} // namespace

class TstTskArray : public QObject
{
    Q_OBJECT

private slots:
    void startsEmptyWithItsId()
    {
        TTskArray const tasks(TSK_ID_RECV_END);
        QVERIFY(tasks.isEmpty());
        QCOMPARE(tasks.getTskID(), TSK_ID_RECV_END);
    }

    // Observers append their own elements; the list never deletes them.
    void doesNotOwnItsElements()
    {
        int destroyed = 0;
        TCountedTask first(&destroyed);
        auto* second = new TCountedTask(&destroyed);
        {
            auto* tasks = new TTskArray(TSK_ID_RECV_END);
            tasks->append(&first);
            tasks->append(second);
            QCOMPARE(tasks->size(), 2);
            QCOMPARE(tasks->at(1), static_cast<TTskControl*>(second));
            int visited = 0;
            // Range-for visits each stored pointer, both the stack and the heap task.
            for (TTskControl* task : *tasks)
                visited += task ? 1 : 0;
            QCOMPARE(visited, 2);
            delete tasks;
        }
        // Deleting the array destroyed neither task.
        QCOMPARE(destroyed, 0);
        delete second;
        QCOMPARE(destroyed, 1);
    }
};

QTEST_APPLESS_MAIN(TstTskArray)
#include "tst_tskarray.moc"

/*
 * One worker thread sleeps until busy or stopping is set and runs fdatasync with the mutex
 * released, so Begin and Stop never wait for the disk.
 */
#include "host/data_flusher.h"

#include <unistd.h>

#include <cerrno>

DataFlusher::DataFlusher(int descriptor) : descriptor(descriptor), thread([this] { Run(); })
{
}

DataFlusher::~DataFlusher()
{
    Finish();
}

bool DataFlusher::Begin()
{
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (busy || stopping) {
            return false;
        }
        busy = true;
    }
    wake.notify_one();
    return true;
}

void DataFlusher::Stop()
{
    {
        const std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    wake.notify_one();
}

int DataFlusher::Finish()
{
    Stop();
    // False when the destructor comes here after an explicit Finish.
    if (thread.joinable()) {
        thread.join();
    }
    // Needs no lock, since the thread that sets it has been joined.
    return error;
}

void DataFlusher::Run()
{
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        wake.wait(lock, [this] { return busy || stopping; });
        // Testing busy rather than stopping lets a flush accepted just before Stop still run.
        if (!busy) {
            return;
        }
        lock.unlock();
        // A file that cannot be flushed (a pipe, a device) or a read-only file system is no failure.
        const int code = fdatasync(descriptor) == 0 || errno == EINVAL || errno == EROFS ? 0 : errno;
        lock.lock();
        if (error == 0) {
            error = code;
        }
        busy = false;
    }
}

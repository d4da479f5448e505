// Makes what has been written to a file so far last on the disk, on a thread of its own, so that
// the thread writing the file never waits for the disk: a virtual disk takes up to several
// milliseconds for one flush, while the render goes on filling the parts still to be written.
// One thread uses it, the one writing the file.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

class DataFlusher {
public:
    explicit DataFlusher(int descriptor);
    ~DataFlusher();  // as Finish
    DataFlusher(const DataFlusher&) = delete;
    DataFlusher& operator=(const DataFlusher&) = delete;

    // Begins a flush of the data written so far; false, with nothing begun, while one is under way
    // or once stopped.
    bool Begin();
    // No flush is begun after this; one under way completes on its own.
    void Stop();
    // Stops, waits for a flush under way, and gives the errno of the first flush that failed, or 0.
    int Finish();

private:
    void Run();

    const int descriptor;
    std::mutex mutex;
    std::condition_variable wake;
    bool busy = false;  // a flush asked for or under way
    bool stopping = false;
    int error = 0;
    std::thread thread;  // last: it starts once the rest is set
};

// Libraries loaded when first used rather than with the module or program that uses them: their
// functions are looked up by name into a table. Any thread; a library is loaded once, for good,
// unless its loader asks to keep it only while held.
#pragma once

#include <string>

// A library opened by its file name, whose functions are looked up one after the other; the first
// failure is kept in why, naming the library by what it is for, and the lookups after it do nothing.
class SharedLibrary {
public:
    enum class Keep { ForGood, WhileHeld };
    SharedLibrary(const char* soname, const char* what, std::string& why, Keep keep = Keep::ForGood);

    template <typename Function>
    SharedLibrary& Find(const char* name, Function& function)
    {
        if (void* address = handle ? Look(name) : nullptr) {
            function = reinterpret_cast<Function>(address);
        }
        return *this;
    }

    bool Complete() const { return handle != nullptr; }
    // A library kept while held, for its holder to close with CloseSharedLibrary; null after a
    // failure, which closes it.
    void* Handle() const { return handle; }

private:
    void* Look(const char* name);
    void Fail(const std::string& reason);

    const char* soname;
    const char* what;
    std::string& why;
    Keep keep;
    void* handle = nullptr;
};

// Unloads a library kept while held, with the libraries it brought that nothing else uses.
void CloseSharedLibrary(void* handle);

// A table of functions, or why it cannot be had, filled when it is made by load(table, why).
template <typename Functions>
class LoadedFunctions {
public:
    template <typename Load>
    explicit LoadedFunctions(Load load) : complete(load(functions, failure))
    {
    }

    const Functions* Get(std::string& why) const
    {
        if (!complete) {
            why = failure;
            return nullptr;
        }
        return &functions;
    }

private:
    Functions functions;
    std::string failure;
    bool complete;
};

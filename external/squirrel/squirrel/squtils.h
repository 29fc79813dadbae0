#pragma once
// The machine's memory functions and its growable array.

#include "external/squirrel/include/squirrel.h"

#include <new>
#include <utility>

// Every block of the machine comes from here; a resize or a free passes the
// size the block currently has.
void* sq_vm_malloc(SQUnsignedInteger size);
void* sq_vm_realloc(void* p, SQUnsignedInteger oldsize, SQUnsignedInteger size);
void sq_vm_free(void* p, SQUnsignedInteger size);

// Makes and destroys a fixed-size object in machine memory.
#define sq_new(__ptr, __type)                                       \
    {                                                               \
        __ptr = static_cast<__type*>(sq_vm_malloc(sizeof(__type))); \
        new (__ptr) __type;                                         \
    }
#define sq_delete(__ptr, __type)           \
    {                                      \
        __ptr->~__type();                  \
        sq_vm_free(__ptr, sizeof(__type)); \
    }

// Makes a fixed-size object in machine memory from constructor arguments.
template <typename T, typename... Args>
T* sq_construct(Args&&... args)
{
    T* p = static_cast<T*>(sq_vm_malloc(sizeof(T)));
    new (p) T(std::forward<Args>(args)...);
    return p;
}

// Destroys an object made by sq_construct and frees its memory.
template <typename T>
void sq_destruct(T* p)
{
    p->~T();
    sq_vm_free(p, sizeof(T));
}

// Growable array over machine memory. Appending to a full vector doubles its
// capacity (4 when empty); resizing past the capacity allocates exactly the
// new size. Items are moved by the allocator's byte copy, so T must not point
// into itself.
template <typename T>
class sqvector
{
public:
    sqvector()
        : _vals(nullptr)
        , _size(0)
        , _allocated(0)
    {
    }
    sqvector(const sqvector<T>& v)
        : _vals(nullptr)
        , _size(0)
        , _allocated(0)
    {
        copy(v);
    }
    sqvector<T>& operator=(const sqvector<T>& v)
    {
        if (this != &v)
            copy(v);
        return *this;
    }
    ~sqvector()
    {
        for (SQUnsignedInteger i = 0; i < _size; i++)
            _vals[i].~T();
        if (_allocated)
            sq_vm_free(_vals, _allocated * sizeof(T));
    }

    // Replaces the contents by copies of v's items.
    void copy(const sqvector<T>& v)
    {
        resize(0);
        if (v._size > _allocated)
            _realloc(v._size);
        for (SQUnsignedInteger i = 0; i < v._size; i++)
            new (static_cast<void*>(&_vals[i])) T(v._vals[i]);
        _size = v._size;
    }
    void reserve(SQUnsignedInteger newsize)
    {
        if (newsize > _allocated)
            _realloc(newsize);
    }
    void resize(SQUnsignedInteger newsize, const T& fill = T())
    {
        if (newsize > _allocated)
            _realloc(newsize);
        if (newsize > _size)
        {
            while (_size < newsize)
            {
                new (static_cast<void*>(&_vals[_size])) T(fill);
                _size++;
            }
        }
        else
        {
            for (SQUnsignedInteger i = newsize; i < _size; i++)
                _vals[i].~T();
            _size = newsize;
        }
    }
    T& top() const { return _vals[_size - 1]; }
    T& back() const { return _vals[_size - 1]; }
    SQUnsignedInteger size() const { return _size; }
    SQUnsignedInteger capacity() const { return _allocated; }
    bool empty() const { return _size == 0; }
    T& push_back(const T& val = T())
    {
        if (_allocated <= _size)
        {
            // val may live inside this vector: copy it before the move.
            T copyOfVal(val);
            _realloc(_size ? _size * 2 : 4);
            return *new (static_cast<void*>(&_vals[_size++])) T(copyOfVal);
        }
        return *new (static_cast<void*>(&_vals[_size++])) T(val);
    }
    void pop_back()
    {
        _size--;
        _vals[_size].~T();
    }
    void insert(SQUnsignedInteger idx, const T& val)
    {
        T copyOfVal(val);
        resize(_size + 1);
        for (SQUnsignedInteger i = _size - 1; i > idx; i--)
            _vals[i] = _vals[i - 1];
        _vals[idx] = copyOfVal;
    }
    void remove(SQUnsignedInteger idx)
    {
        for (SQUnsignedInteger i = idx; i + 1 < _size; i++)
            _vals[i] = _vals[i + 1];
        pop_back();
    }
    T& operator[](SQUnsignedInteger pos) const { return _vals[pos]; }
    // Reallocates the storage to exactly the size (at least 4).
    void shrinktofit()
    {
        if (_size < _allocated)
            _realloc(_size);
    }

    T* _vals;

private:
    void _realloc(SQUnsignedInteger newsize)
    {
        newsize = (newsize > 0) ? newsize : 4;
        _vals = static_cast<T*>(sq_vm_realloc(_vals, _allocated * sizeof(T), newsize * sizeof(T)));
        _allocated = newsize;
    }
    SQUnsignedInteger _size;
    SQUnsignedInteger _allocated;
};

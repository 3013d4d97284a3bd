#pragma once

#include <functional>

class TDataSet;

// A record-filter handler that can be compared, like a method reference: the callable plus the
// object and the procedure it stands for. Two events are equal when both name the same procedure
// of the same object; the callable itself is never compared. Bind() fills all three for a member
// function; a free-standing lambda should give Object/Code of its own if it is to be compared.
struct TFilterRecordEvent
{
    std::function<void(TDataSet &DataSet, bool &Accept)> Handler;
    const void *Object = nullptr;
    const void *Code = nullptr;

    bool IsAssigned() const { return static_cast<bool>(Handler); }
    void operator()(TDataSet &DataSet, bool &Accept) const { Handler(DataSet, Accept); }

    friend bool operator==(const TFilterRecordEvent &A, const TFilterRecordEvent &B)
    {
        return A.IsAssigned() == B.IsAssigned() && A.Code == B.Code && A.Object == B.Object;
    }

    // TFilterRecordEvent::Bind<&TGrid::SearchFilterRecord>(grid)
    template <auto Method, class C>
    static TFilterRecordEvent Bind(C *Obj)
    {
        TFilterRecordEvent E;
        E.Handler = [Obj](TDataSet &DataSet, bool &Accept) { (Obj->*Method)(DataSet, Accept); };
        E.Object = Obj;
        E.Code = &MethodTag<Method>::Id;
        return E;
    }

private:
    // One distinct address per member function: a member function pointer itself cannot be
    // turned into a plain pointer to compare.
    template <auto Method>
    struct MethodTag
    {
        static constexpr char Id = 0;
    };
};

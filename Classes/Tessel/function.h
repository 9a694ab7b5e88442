// Call delegates of the network library: an abstract call operator with no argument or one,
// and the forms that call a member function on an object.
#ifndef __TESSEL_FUNCTION_H__
#define __TESSEL_FUNCTION_H__

namespace Tessel {

template <typename R>
class Function0 {
public:
    virtual R operator()() = 0;
    virtual ~Function0() {}
};

template <typename R, typename A>
class Function1 {
public:
    virtual R operator()(A argument) = 0;
    virtual ~Function1() {}
};

template <typename R, typename C>
class MemFunction0 : public Function0<R> {
public:
    typedef R (C::*Member)();
    MemFunction0(C* object, Member member) : m_object(object), m_member(member) {}
    R operator()() override { return (m_object->*m_member)(); }

private:
    C* m_object;
    Member m_member;
};

template <typename R, typename C, typename A>
class MemFunction1 : public Function1<R, A> {
public:
    typedef R (C::*Member)(A);
    MemFunction1(C* object, Member member) : m_object(object), m_member(member) {}
    R operator()(A argument) override { return (m_object->*m_member)(argument); }

private:
    C* m_object;
    Member m_member;
};

}  // namespace Tessel

#endif

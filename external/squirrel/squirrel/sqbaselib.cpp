// Registration tables of the default delegates. The shared state builds one
// delegate table from each; the rows come with the delegates' functions.
#include "external/squirrel/squirrel/sqstate.h"

SQRegFunction SQSharedState::_table_default_delegate_funcz[] = {{nullptr, nullptr, 0, nullptr}};
SQRegFunction SQSharedState::_array_default_delegate_funcz[] = {{nullptr, nullptr, 0, nullptr}};
SQRegFunction SQSharedState::_string_default_delegate_funcz[] = {{nullptr, nullptr, 0, nullptr}};
SQRegFunction SQSharedState::_number_default_delegate_funcz[] = {{nullptr, nullptr, 0, nullptr}};
SQRegFunction SQSharedState::_generator_default_delegate_funcz[] = {{nullptr, nullptr, 0, nullptr}};
SQRegFunction SQSharedState::_closure_default_delegate_funcz[] = {{nullptr, nullptr, 0, nullptr}};
SQRegFunction SQSharedState::_thread_default_delegate_funcz[] = {{nullptr, nullptr, 0, nullptr}};
SQRegFunction SQSharedState::_class_default_delegate_funcz[] = {{nullptr, nullptr, 0, nullptr}};
SQRegFunction SQSharedState::_instance_default_delegate_funcz[] = {{nullptr, nullptr, 0, nullptr}};
SQRegFunction SQSharedState::_weakref_default_delegate_funcz[] = {{nullptr, nullptr, 0, nullptr}};

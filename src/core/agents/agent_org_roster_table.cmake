# Turns the roster document (resources/agents/roster.json) into the C++ table compiled into the
# core, so the running program never reads, parses or checks a file for its organisation.
#   cmake -DINPUT=roster.json -DOUTPUT=agent_org_roster_table.cpp -P agent_org_roster_table.cmake
# A document of the wrong shape or size stops the build, here or in the compiler (the counts are
# fixed in agent_org_roster_table.h); the organisation's rules are checked by the core tests.

file(READ "${INPUT}" roster)

# A raw string literal: the roster's texts go in as they stand.
function(velnor_roster_literal out text)
  string(FIND "${text}" ")roster\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "agent roster: a text holds the literal's delimiter: ${text}")
  endif()
  set(${out} "R\"roster(${text})roster\"" PARENT_SCOPE)
endfunction()

function(velnor_roster_row out member department where)
  foreach(field name role charter)
    string(JSON value ERROR_VARIABLE error GET "${member}" ${field})
    if(error)
      message(FATAL_ERROR "agent roster: ${where}: ${error}")
    endif()
    velnor_roster_literal(${field} "${value}")
  endforeach()
  string(JSON presence ERROR_VARIABLE error GET "${member}" presence)
  if(error)
    set(presence online)
  endif()
  string(JSON grants ERROR_VARIABLE error GET "${member}" grants)
  if(error)
    set(grants "")
  endif()
  set(${out} "    {${department}, ${name}, ${role},\n     ${charter},\n     AgentPresence::${presence}, \"${grants}\"},\n" PARENT_SCOPE)
endfunction()

string(JSON department_count LENGTH "${roster}" departments)
math(EXPR last_department "${department_count} - 1")
set(department_names "")
set(rows "")
set(member_total 0)
foreach(d RANGE ${last_department})
  string(JSON department GET "${roster}" departments ${d})
  string(JSON department_name GET "${department}" name)
  velnor_roster_literal(literal "${department_name}")
  string(APPEND department_names "    ${literal},\n")
  string(JSON lead GET "${department}" lead)
  velnor_roster_row(row "${lead}" ${d} "${department_name} lead")
  string(APPEND rows "${row}")
  math(EXPR member_total "${member_total} + 1")
  string(JSON report_count LENGTH "${department}" reports)
  math(EXPR last_report "${report_count} - 1")
  foreach(r RANGE ${last_report})
    string(JSON report GET "${department}" reports ${r})
    velnor_roster_row(row "${report}" ${d} "${department_name} report ${r}")
    string(APPEND rows "${row}")
    math(EXPR member_total "${member_total} + 1")
  endforeach()
endforeach()

set(aliases "")
string(JSON alias_count LENGTH "${roster}" templateAgentAliases)
math(EXPR last_alias "${alias_count} - 1")
foreach(a RANGE ${last_alias})
  string(JSON key MEMBER "${roster}" templateAgentAliases ${a})
  string(JSON target GET "${roster}" templateAgentAliases "${key}")
  velnor_roster_literal(key_literal "${key}")
  velnor_roster_literal(target_literal "${target}")
  string(APPEND aliases "    AgentOrgAlias{${key_literal}, ${target_literal}},\n")
endforeach()

set(source "// Generated from resources/agents/roster.json at build time; edit that file instead.
#include \"core/agents/agent_org_roster_table.h\"

namespace velnor::agent_org_roster_table {

// An array given fewer entries than its size would fill the rest with empty rows.
static_assert(${department_count} == departmentCount, \"the roster's department count\");
static_assert(${member_total} == memberCount, \"the roster's agent count\");
static_assert(${alias_count} == aliasCount, \"the roster's template alias count\");

const std::array<std::string_view, departmentCount> departmentNames{{
${department_names}}};

const std::array<AgentOrgRosterRow, memberCount> rows{{
${rows}}};

const std::array<AgentOrgAlias, aliasCount> templateAgentAliases{{
${aliases}}};

}  // namespace velnor::agent_org_roster_table
")
# Rewritten only when it changes, so an untouched roster compiles nothing again.
file(WRITE "${OUTPUT}.tmp" "${source}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")

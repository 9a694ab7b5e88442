-- An entry script that fails at run time: the client reports it once and keeps running.
print("broken main.lua: starting")
error("the entry script broke")

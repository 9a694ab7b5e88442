print("main.lua running")

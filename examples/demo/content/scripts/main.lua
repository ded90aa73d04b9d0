function main() print("main") end

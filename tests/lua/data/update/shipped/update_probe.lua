return "shipped"
